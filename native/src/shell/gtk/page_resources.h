#pragma once
// The two URI schemes of the web context: "pictavo://localhost/<page>" serves the embedded
// pages, "pictavo-file://localhost/<path>" serves files below the cache folder only. Both are
// secure and CORS-enabled, so fetch, image bitmaps, canvas reads and the clipboard work.
#include <webkit2/webkit2.h>

namespace pictavo::shell::gtk {

class GtkShellApp;

inline constexpr const char* kPageScheme = "pictavo";
inline constexpr const char* kFileScheme = "pictavo-file";

void register_page_schemes(GtkShellApp& app, WebKitWebContext* context);

}  // namespace pictavo::shell::gtk
