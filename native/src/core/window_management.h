#pragma once
// Shared window operations, the three window commands and the main window's close guard.
#include <string>
#include <string_view>

#include "base/result.h"
#include "os/window_effects.h"
#include "shell/app.h"

namespace pictavo {

inline constexpr const char* kTrayId = "pictavo-tray";

void show_main_window(shell::App& app);
// Into the tray while a host shows the icon; else minimised, so that it stays on the taskbar.
void hide_main_to_tray(shell::App& app);
void close_window_by_label(shell::App& app, std::string_view label);
// Through the window's native handle; a window without one is left as it is.
void exclude_from_capture(os::WindowEffects& effects, shell::Window& window);
void set_window_corners(os::WindowEffects& effects, shell::Window& window, bool round);
std::string shell_error_text(Error error);

// With reopen_main, the main window comes back once the closed window is gone: a page that
// asks for it afterwards may itself be gone before its request is read.
Status close_window(shell::App& app, const std::string& label, bool then_reopen_main = false);
Status minimize_main(shell::App& app);
void reopen_main(shell::App& app);

// Installed on "main" by the setup step: vetoes closes until Quitting is set and hides instead.
shell::WindowListener guard_main_window_close(shell::App& app);

}  // namespace pictavo
