#pragma once
// The colour a window shows before its page has painted its first frame.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/window_spec.h"

namespace pictavo::shell::gtk {

// Both the toplevel (what the server shows once the window maps) and the web view (what it
// draws until the page's first frame) take the colour.
void set_window_background(GtkWidget* window, WebKitWebView* view, RgbColour colour);

}  // namespace pictavo::shell::gtk
