#pragma once
// Where the pages and the local files live in a WebView2 view: two https origins on hosts of
// ".localhost", which never reach a network and are answered from this process only, and the
// transport the page script speaks over the view's web messages.
#include <string>
#include <string_view>

#include "shell/protocol/page_script.h"

namespace pictavo::shell::win32 {

inline constexpr const char* kPageHost = "pictavo.localhost";
inline constexpr const char* kFileHost = "pictavo-file.localhost";
inline constexpr const char* kPageOrigin = "https://pictavo.localhost";
inline constexpr const char* kFileOrigin = "https://pictavo-file.localhost";

// "index.html?mode=x" -> "https://pictavo.localhost/index.html?mode=x".
std::string page_address(std::string_view page);
// Whether a top-level document at `uri` is one of our pages.
bool is_page_address(std::string_view uri);

// window.chrome.webview carries one message a call, with a call number the reply names: the
// page's promise settles with the first reply of its number.
protocol::PageScriptTransport web_message_transport();

// The reply a page gets for call `id`: {"id": id, "envelope": <the answer envelope's text>}.
std::string reply_message(long long id, const std::string& envelope);

}  // namespace pictavo::shell::win32
