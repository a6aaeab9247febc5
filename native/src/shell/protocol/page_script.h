#pragma once
#include <string>
#include <string_view>

namespace pictavo::shell::protocol {

// What the backend's web view gives the page script: how a message reaches the shell and
// where local files are served.
struct PageScriptTransport {
  // A JavaScript expression whose value posts one message object and returns a promise of the
  // shell's answer envelope (JSON text), or null when the view has no channel to the shell.
  std::string post_expression;
  // What file_url puts before the percent-encoded path, e.g. "<scheme>://localhost".
  std::string file_url_base;
};

// The script every page gets before its own scripts run: window.__PICTAVO__ with
// core.call_command / core.file_url, shell.invoke for the shell's own commands, and the
// drag regions. The key is baked in and never exposed on the page's objects.
std::string shell_page_script(std::string_view page_call_key, const PageScriptTransport& transport);

}  // namespace pictavo::shell::protocol
