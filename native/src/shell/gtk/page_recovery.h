#pragma once
// A page whose web process died is loaded again, a page that has not loaded long after it was
// asked for gets a new web process, and a page that failed to load says so on standard error:
// otherwise a full-screen overlay would stay blank and topmost with nothing to close it.
#include <webkit2/webkit2.h>

namespace pictavo::shell::gtk {

// Once per view, when it is made.
void watch_page_failures(WebKitWebView* view);

// Loads the page and arms its deadline: a load that has not finished by then means a web
// process that no longer answers, which is stopped so that every page in it loads again.
void load_watched_page(WebKitWebView* view, const char* uri);

}  // namespace pictavo::shell::gtk
