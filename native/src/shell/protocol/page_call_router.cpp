#include "shell/protocol/page_call_router.h"

#include <exception>

#include "shell/page_call.h"
#include "shell/protocol/page_call_message.h"

namespace pictavo::shell::protocol {

void route_page_call(std::string_view message_json, const ShellBuilder& builder, const AppConfig& config, App& app,
                     ShellCommandWindow* window, Answer& answer) {
  auto message = read_page_call(message_json, builder.page_call_key);
  if (!message) return answer.reject(kCallRefused);
  if (!window) return answer.reject("The window has been closed");

  if (message->kind == "shell") {
    auto result = run_shell_command(config, *window, message->name);
    if (result) answer.resolve_json(std::move(result).value());
    else answer.reject(result.error());
    return;
  }
  if (message->kind != "command") return answer.reject(kCallRefused);
  const auto& name = message->name;
  bool handled = false;
  if (builder.command_handler) {
    PageCall call{name, message->args_json, app, answer};
    try {
      handled = builder.command_handler(call);
    } catch (const std::exception& error) {
      answer.reject("The command " + name + " failed: " + error.what());
    } catch (...) {
      answer.reject("The command " + name + " failed");
    }
  }
  if (!handled) answer.reject(command_not_found_text(name));
}

}  // namespace pictavo::shell::protocol
