#pragma once
// A frozen image over a window's page until the page has drawn: the image is on screen the
// moment the window maps, whatever the page's own loading takes. Pointer and keys go to the page
// beneath it from the start, exactly as without it.
#include <gtk/gtk.h>

#include <memory>

#include "shell/gtk/backdrop_pixels.h"

namespace pictavo::shell::gtk {

// Wraps `view` in an overlay whose top layer paints `pixels` (the window's full size, physical
// pixels) and makes them the native window's own background, which the server paints as the
// window maps. Call before `window` is realized. Gives back the container to put into the window;
// `*layer` is the layer, which goes with gtk_widget_destroy.
GtkWidget* wrap_under_backdrop(GtkWidget* window, GtkWidget* view, std::unique_ptr<BackdropPixels> pixels,
                               GtkWidget** layer);

}  // namespace pictavo::shell::gtk
