#pragma once
// The shell's own page commands (drag start, maximise toggle, window and app queries), each
// allowed only where the configuration's permission set allows it.
#include <string>
#include <string_view>

#include "base/result.h"

namespace pictavo::shell::gtk {

class LinuxApp;
class LinuxWindow;

// The answer as JSON text, or the refusal.
Result<std::string> run_shell_command(LinuxApp& app, LinuxWindow& window, std::string_view command);

}  // namespace pictavo::shell::gtk
