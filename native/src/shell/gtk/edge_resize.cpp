/*
 * Lets a frameless window be resized from the edges of the view that fills it. While the pointer
 * moves through a band along the view's edges, the matching resize cursor is set on the view's
 * native window and marked in object data. A primary press in that band starts the window
 * manager's resize drag and is kept from the page. Both handlers use edge_at, which finds no edge
 * for a window that is not resizable, maximized or full-screen.
 */
#include "shell/gtk/edge_resize.h"

#include <optional>

#include "base/glib/glib_owners.h"

namespace pictavo::shell::gtk {
namespace {

constexpr double kBand = 6;  // logical pixels along each edge
constexpr const char* kCursorSetKey = "pictavo-edge-cursor";

std::optional<GdkWindowEdge> edge_at(GtkWidget* view, double x, double y) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(view);
  if (!GTK_IS_WINDOW(toplevel) || !gtk_window_get_resizable(GTK_WINDOW(toplevel))) return std::nullopt;
  GdkWindow* native = gtk_widget_get_window(toplevel);
  if (native && (gdk_window_get_state(native) & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN))) {
    return std::nullopt;
  }
  double width = gtk_widget_get_allocated_width(view);
  double height = gtk_widget_get_allocated_height(view);
  bool left = x < kBand, right = x >= width - kBand, top = y < kBand, bottom = y >= height - kBand;
  // Corners are tested first, so a point in two bands picks the diagonal: in an 800x600 view, (3,
  // 2) gives NORTH_WEST, not WEST.
  if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
  if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
  if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (left) return GDK_WINDOW_EDGE_WEST;
  if (right) return GDK_WINDOW_EDGE_EAST;
  if (top) return GDK_WINDOW_EDGE_NORTH;
  if (bottom) return GDK_WINDOW_EDGE_SOUTH;
  return std::nullopt;
}

const char* cursor_name(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST:
    case GDK_WINDOW_EDGE_SOUTH_EAST: return "nwse-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST:
    case GDK_WINDOW_EDGE_SOUTH_WEST: return "nesw-resize";
    case GDK_WINDOW_EDGE_WEST:
    case GDK_WINDOW_EDGE_EAST: return "ew-resize";
    default: return "ns-resize";
  }
}

gboolean on_press(GtkWidget* view, GdkEventButton* event, gpointer window) {
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  auto edge = edge_at(view, event->x, event->y);
  if (!edge) return FALSE;
  // The page never sees this press, so it cannot start a move at the same time.
  gtk_window_begin_resize_drag(GTK_WINDOW(window), *edge, static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

gboolean on_motion(GtkWidget* view, GdkEventMotion* event, gpointer) {
  GdkWindow* native = gtk_widget_get_window(view);
  // A drag that started inside the page keeps its events.
  if (!native || (event->state & GDK_BUTTON1_MASK)) return FALSE;
  auto edge = edge_at(view, event->x, event->y);
  // The flag lets the cursor be reset only once, on leaving the band, rather than overriding the
  // page's cursor on every motion elsewhere.
  bool was_set = g_object_get_data(G_OBJECT(view), kCursorSetKey) != nullptr;
  if (!edge) {
    if (was_set) {
      gdk_window_set_cursor(native, nullptr);
      g_object_set_data(G_OBJECT(view), kCursorSetKey, nullptr);
    }
    return FALSE;
  }
  glib::GObjectPtr<GdkCursor> cursor(gdk_cursor_new_from_name(gtk_widget_get_display(view), cursor_name(*edge)));
  gdk_window_set_cursor(native, cursor.get());
  g_object_set_data(G_OBJECT(view), kCursorSetKey, GINT_TO_POINTER(1));
  return TRUE;  // the page would put its own cursor back
}

}  // namespace

void enable_edge_resize(GtkWindow* window, GtkWidget* view) {
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), window);
  // No user data is passed: on_motion finds the native window from the view itself.
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), nullptr);
}

}  // namespace pictavo::shell::gtk
