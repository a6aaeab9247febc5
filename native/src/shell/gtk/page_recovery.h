#pragma once
// A page whose web process died is loaded again, and a page that failed to load says so on
// standard error: otherwise a full-screen overlay would stay blank and topmost with nothing to
// close it.
#include <webkit2/webkit2.h>

namespace pictavo::shell::gtk {

void watch_page_failures(WebKitWebView* view);

}  // namespace pictavo::shell::gtk
