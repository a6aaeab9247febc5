#pragma once
// The placeholder document a spare view holds until a window takes it for its page.
#include <webkit2/webkit2.h>

namespace pictavo::shell::gtk {

// The placeholder's address (same origin as the pages, never served).
inline constexpr const char* kSparePageUri = "pictavo://localhost/.spare";

// The address of the document the view has committed, or null before its first commit. The
// view's own address names the load asked for last: a spare taken while its placeholder is
// still loading reports the page's address for the placeholder's commit and end.
const char* committed_document_uri(WebKitWebView* view);

// The view's committed document is still the placeholder.
bool shows_spare_placeholder(WebKitWebView* view);

}  // namespace pictavo::shell::gtk
