#pragma once
// Where a page's message goes: refused unless it carries this run's key, to the shell's own
// commands of the window it came from, or to the program's command handler.
#include <string_view>

#include "shell/app.h"
#include "shell/protocol/shell_commands.h"
#include "shell/shell_builder.h"

namespace pictavo::shell::protocol {

// The text of every refusal that must not tell a page why.
inline constexpr const char* kCallRefused = "The call was refused";

// `window` is null when the page's window has been closed. Main thread.
void route_page_call(std::string_view message_json, const ShellBuilder& builder, const AppConfig& config, App& app,
                     ShellCommandWindow* window, Answer& answer);

}  // namespace pictavo::shell::protocol
