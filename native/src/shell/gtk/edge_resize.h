#pragma once
// Frameless windows have no frame to grab, so a press near an edge of the page starts the
// window manager's resize from that edge, as a frame would.
#include <gtk/gtk.h>

namespace pictavo::shell::gtk {

// Main thread; the view fills the window.
void enable_edge_resize(GtkWindow* window, GtkWidget* view);

}  // namespace pictavo::shell::gtk
