#pragma once
#include <string>
#include <string_view>

namespace pictavo::shell::gtk {

// The names of the page-to-shell message channels.
inline constexpr const char* kBridgeChannel = "pictavo";
inline constexpr const char* kTestReportChannel = "pictavoTest";
inline constexpr const char* kPageScheme = "pictavo";
inline constexpr const char* kFileScheme = "pictavo-file";

// The script every page gets before its own scripts run: window.__PICTAVO__ with
// core.call_command / core.file_url, shell.invoke for the shell's own commands, and the
// drag regions. The key is baked in and never exposed on the page's objects.
std::string shell_page_script(std::string_view page_call_key);

}  // namespace pictavo::shell::gtk
