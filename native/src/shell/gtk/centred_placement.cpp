/*
 * Reads the pointer's position and picks the monitor nearest it from screen_monitors. It then
 * centres the window's current size on that monitor, scaling GDK's logical values by the widget's
 * scale factor into the pixels the monitor list uses.
 */
#include "shell/gtk/centred_placement.h"

#include "base/monitor_choice.h"
#include "shell/gtk/screen_monitors.h"

namespace pictavo::shell::gtk {

std::optional<PhysicalPosition> centred_position(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return std::nullopt;
  int scale = gtk_widget_get_scale_factor(widget);
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // With scale 2, a pointer at logical (800, 400) is looked up at (1600, 800).
  auto monitor = monitor_nearest_point(screen_monitors(display), x * scale, y * scale);
  if (!monitor) return std::nullopt;
  // The program's windows are frameless: the size GTK asks for is the outer size.
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  PixelRect area = centred_on(*monitor, width * scale, height * scale);
  return PhysicalPosition{area.left, area.top};
}

}  // namespace pictavo::shell::gtk
