#include "shell/win32/page_origins.h"

#include <nlohmann/json.hpp>

namespace pictavo::shell::win32 {

std::string page_address(std::string_view page) {
  if (!page.empty() && page.front() == '/') page.remove_prefix(1);
  return std::string(kPageOrigin) + "/" + std::string(page);
}

bool is_page_address(std::string_view uri) {
  const std::string prefix = std::string(kPageOrigin) + "/";
  return uri == kPageOrigin || uri.substr(0, prefix.size()) == prefix;
}

protocol::PageScriptTransport web_message_transport() {
  return {
      "(() => {\n"
      "    const view = window.chrome && window.chrome.webview;\n"
      "    if (!view) return null;\n"
      "    const waiting = new Map();\n"
      "    let last = 0;\n"
      "    view.addEventListener('message', (event) => {\n"
      "      const reply = event.data;\n"
      "      if (!reply || typeof reply !== 'object' || !waiting.has(reply.id)) return;\n"
      "      const settle = waiting.get(reply.id);\n"
      "      waiting.delete(reply.id);\n"
      "      settle(reply.envelope);\n"
      "    });\n"
      "    return (message) => new Promise((resolve) => {\n"
      "      const id = ++last;\n"
      "      waiting.set(id, resolve);\n"
      "      view.postMessage(Object.assign({}, message, { id: id }));\n"
      "    });\n"
      "  })()",
      // The page script puts the percent-encoded path after this; a Windows path has no
      // leading separator of its own.
      std::string(kFileOrigin) + "/"};
}

std::string reply_message(long long id, const std::string& envelope) {
  return nlohmann::json{{"id", id}, {"envelope", envelope}}.dump(-1, ' ', false,
                                                                 nlohmann::json::error_handler_t::replace);
}

}  // namespace pictavo::shell::win32
