#pragma once
// The pages' own background colours, which their windows show until the page has painted.
#include "shell/window_options.h"

namespace pictavo {

// The dark window frame of the main, preview and ruler-settings pages (shared.css).
inline constexpr shell::RgbColour kPageBackground{0x1f, 0x21, 0x24};
// The overlay's loading notice, its first paint (overlay.css).
inline constexpr shell::RgbColour kOverlayBackground{0x17, 0x18, 0x1a};

}  // namespace pictavo
