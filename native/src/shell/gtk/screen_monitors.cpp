#include "shell/gtk/screen_monitors.h"

#include <gdk/gdkx.h>
// Xlib's Status macro would shadow ours.
#undef Status

#include "base/x11/randr_monitors.h"

namespace pictavo::shell::gtk {

std::vector<PixelRect> screen_monitors(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return {};
  gdk_x11_display_error_trap_push(display);
  std::vector<PixelRect> monitors = x11::randr_monitors(gdk_x11_display_get_xdisplay(display));
  gdk_x11_display_error_trap_pop_ignored(display);
  return monitors;
}

std::optional<PixelRect> window_monitor(GtkWidget* window, int scale) {
  GdkWindow* native = gtk_widget_get_window(window);
  if (native == nullptr) return std::nullopt;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(native, &frame);
  PixelRect area{frame.x * scale, frame.y * scale, (frame.x + frame.width) * scale, (frame.y + frame.height) * scale};
  return monitor_of_area(screen_monitors(gtk_widget_get_display(window)), area);
}

}  // namespace pictavo::shell::gtk
