#pragma once
// The ruler window and its settings panel: their definitions and the operations that open them.
#include "base/result.h"
#include "core/settings.h"
#include "shell/app.h"
#include "shell/window_options.h"

namespace pictavo {

inline constexpr const char* kRulerLabel = "ruler";
inline constexpr const char* kRulerSettingsLabel = "ruler-settings";

// The ruler's client size and smallest client size for the orientation, in logical pixels.
shell::LogicalSize ruler_inner_size(bool horizontal, std::uint32_t length, std::uint32_t thickness);
shell::LogicalSize ruler_min_inner_size(bool horizontal);

shell::WindowSpec ruler_window_spec(const Settings& settings);
shell::WindowSpec ruler_settings_window_spec();

// Opens the ruler from the stored settings, or brings the open one to the front.
Status open_ruler_window(shell::App& app);
// Opens the settings panel next to (x, y) in the ruler page, or moves the open one there.
Status open_ruler_settings_window(shell::App& app, double x, double y);

}  // namespace pictavo
