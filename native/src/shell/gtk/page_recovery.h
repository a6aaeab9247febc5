#pragma once
// A page whose web process died is loaded again, a page that has not loaded long after it was
// asked for, in a web process that no longer answers, gets a new web process, and a page that
// failed to load says so on standard error: otherwise a full-screen overlay would stay blank
// and topmost with nothing to close it.
#include <webkit2/webkit2.h>

namespace pictavo::shell::gtk {

// Once per view, when it is made; a deadline of 0 s is the shell's own.
void watch_page_failures(WebKitWebView* view, guint deadline_seconds = 0);

// Loads the page and arms its deadline: when a load has not finished by then, its web process
// is asked a question; one that gives no answer is stopped so that every page in it loads
// again, one that answers is merely slow and its load is given another deadline.
void load_watched_page(WebKitWebView* view, const char* uri);

}  // namespace pictavo::shell::gtk
