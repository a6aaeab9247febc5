#pragma once
// Where the settings panel opens: next to the click on the ruler, kept on the ruler's monitor.
#include <cstdint>
#include <optional>

#include "base/geometry.h"

namespace pictavo {

inline constexpr double kPanelWidth = 330;        // logical pixels
inline constexpr double kPanelHeight = 436;       // logical pixels
inline constexpr std::int32_t kPanelOffset = 12;  // physical pixels from the click, on each axis

// Rounds half away from zero into the 32-bit range; a value that is not a number gives 0.
std::int32_t round_to_i32(double value);

// The panel's outer top-left corner in physical pixels for a click at (x, y) in the ruler page's
// logical pixels, the ruler's outer corner and scale factor, and its monitor when one is known.
// The panel is kept on the monitor by its outer size where the shell knows it (a window may
// have a sizing band around its page), else by its page's size at the ruler's scale.
shell::PhysicalPosition panel_position(double x, double y, shell::PhysicalPosition ruler, double scale,
                                       const std::optional<shell::MonitorInfo>& monitor,
                                       std::optional<shell::PhysicalSize> panel_outer = std::nullopt);

}  // namespace pictavo
