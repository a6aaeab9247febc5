#pragma once
// The colour a window shows before its page has painted its first frame.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/window_options.h"

namespace pictavo::shell::gtk {

// The native window (what the server shows once it maps), the toplevel's style and the web
// view (what it draws until the page's first frame) all take the colour. Call before realizing.
void set_window_background(GtkWidget* window, WebKitWebView* view, RgbColour colour);

}  // namespace pictavo::shell::gtk
