#pragma once
#include <string>

#include "base/result.h"
#include "os/screen.h"
#include "shell/app.h"

namespace pictavo {

inline constexpr const char* kOverlayLabel = "capture";

// Closes an overlay left open by an earlier capture, waits until it is gone (the label must
// be free), then creates the overlay for the tool over the monitor, shows and focuses it.
Status open_overlay_window(shell::App& app, const std::string& tool, const os::ScreenRect& monitor);

}  // namespace pictavo
