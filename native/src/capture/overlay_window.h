#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "base/result.h"
#include "base/rgba_image.h"
#include "os/screen.h"
#include "shell/app.h"

namespace pictavo {

inline constexpr const char* kOverlayLabel = "capture";

// The close is posted to the main thread, which may be busy for a moment.
inline constexpr std::chrono::milliseconds kOverlayCloseWait{2000};

// Closes an overlay left open by an earlier capture, waits until the shell reports it destroyed
// (the label must be free), then creates the overlay for the tool over the monitor, shows and
// focuses it. `frozen` (the monitor's image, or null) is what the window shows until its page
// has drawn.
Status open_overlay_window(shell::App& app, const std::string& tool, const os::ScreenRect& monitor,
                           std::shared_ptr<const RgbaImage> frozen,
                           std::chrono::milliseconds close_wait = kOverlayCloseWait);

}  // namespace pictavo
