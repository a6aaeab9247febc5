#pragma once
#include <vector>

#include "capture/capture_states.h"
#include "os/screen.h"

namespace pictavo {

// The listed windows clipped to the monitor, relative to its top-left corner, keeping their
// order; a window whose clipped width or height is under 40 pixels is dropped.
std::vector<WindowRect> clip_window_rects(const std::vector<os::ListedWindow>& windows, const os::ScreenRect& monitor);

}  // namespace pictavo
