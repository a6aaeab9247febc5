#pragma once
// A window's web view with the page script, the page-call channel (checked against the per-run
// key) and the navigation policy that keeps it on the embedded pages.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/window_spec.h"

namespace pictavo::shell::gtk {

class LinuxApp;
class LinuxWindow;

WebKitWebView* create_page_view(LinuxApp& app, const std::shared_ptr<LinuxWindow>& window, const WindowSpec& spec);
void load_page(WebKitWebView* view, const std::string& page);

}  // namespace pictavo::shell::gtk
