#pragma once
// The configuration built into the program.
#include <optional>

#include "base/rgba_image.h"
#include "config/version.h"
#include "shell/shell_config.h"

namespace pictavo::config {

inline constexpr const char* kProductName = "Pictavo";
inline constexpr const char* kIdentifier = "app.pictavo.Pictavo";

// The main window as the shell creates it at start: hidden until the setup step shows it.
shell::WindowSpec main_window_spec();

// The shell's own commands that the pages may call, and the windows that may call them.
shell::PermissionSet window_permissions();

// The 16 x 16 icon of every window, or nothing for the toolkit's default.
std::optional<RgbaImage> window_icon();

// The whole configuration around the given page set.
shell::AppConfig build_generated_context(shell::PageSet pages);

// The files of the top-level src/ folder, compressed when the program was built.
shell::PageSet embedded_pages();

}  // namespace pictavo::config
