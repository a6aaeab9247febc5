#pragma once
// One web message from a page: a page call, answered once with a reply message, or, when the
// end-to-end hooks ask for it, a report line. Runs on the UI thread after the view's event has
// returned, so that a command may open a dialog.
#include <functional>
#include <string>

#include "shell/app.h"
#include "shell/protocol/shell_commands.h"
#include "shell/shell_builder.h"
#include "shell/shell_config.h"

namespace pictavo::shell::win32 {

// `source` is the address of the document that sent `message_json`; `window` is null when the
// page's window has gone. `post_reply` sends one reply message back to the page.
void deliver_page_message(const std::string& source, const std::string& message_json, const ShellBuilder& builder,
                          const AppConfig& config, App& app, protocol::ShellCommandWindow* window,
                          const std::function<void(const std::string& reply_json)>& post_reply);

}  // namespace pictavo::shell::win32
