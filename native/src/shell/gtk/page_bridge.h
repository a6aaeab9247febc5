#pragma once
// A window's web view with the page script, the page-call channel (checked against the per-run
// key) and the navigation policy that keeps it on the embedded pages.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/window_options.h"

namespace pictavo::shell::gtk {

class GtkShellApp;
class GtkShellWindow;

// The names of the page-to-shell message channels.
inline constexpr const char* kBridgeChannel = "pictavo";
inline constexpr const char* kTestReportChannel = "pictavoTest";

// A new view with the page script and the call channel, not yet bound to a window; `related`
// (may be null) is a view whose web process it shares.
WebKitWebView* create_page_view(GtkShellApp& app, WebKitWebView* related);
// Binds the view's page calls to the window and applies the window's view settings.
void attach_page_view(WebKitWebView* view, const std::shared_ptr<GtkShellWindow>& window, const WindowSpec& spec);
void load_page(WebKitWebView* view, const std::string& page);

}  // namespace pictavo::shell::gtk
