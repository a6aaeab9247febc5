#include "shell/gtk/shell_commands.h"

#include <gtk/gtk.h>

#include "shell/gtk/gtk_shell_window.h"
#include "shell/gtk/screen_monitors.h"

namespace pictavo::shell::gtk {
namespace {

protocol::MonitorArea monitor_area(const PixelRect& monitor, int scale) {
  return {{monitor.left, monitor.top}, {monitor.right - monitor.left, monitor.bottom - monitor.top}, scale};
}

GtkWidget* widget_of(const GtkShellWindow& window) { return GTK_WIDGET(window.gtk_window()); }

}  // namespace

const std::string& GtkShellCommandWindow::label() const { return window_.label(); }
bool GtkShellCommandWindow::gone() const { return window_.gone(); }
void GtkShellCommandWindow::start_dragging() { window_.start_dragging(); }
bool GtkShellCommandWindow::maximizable() const { return window_.maximizable(); }
void GtkShellCommandWindow::toggle_maximize() { window_.toggle_maximize(); }
int GtkShellCommandWindow::scale() const { return window_.scale(); }

protocol::PixelSize GtkShellCommandWindow::size() const {
  int width = 0, height = 0;
  gtk_window_get_size(window_.gtk_window(), &width, &height);
  return {width * scale(), height * scale()};
}

protocol::PixelPoint GtkShellCommandWindow::frame_position() const {
  GdkRectangle frame{};
  if (GdkWindow* native = gtk_widget_get_window(widget_of(window_))) gdk_window_get_frame_extents(native, &frame);
  return {frame.x * scale(), frame.y * scale()};
}

std::optional<protocol::MonitorArea> GtkShellCommandWindow::current_monitor() const {
  auto monitor = window_monitor(widget_of(window_), scale());
  if (!monitor) return std::nullopt;
  return monitor_area(*monitor, scale());
}

std::vector<protocol::MonitorArea> GtkShellCommandWindow::monitors() const {
  std::vector<protocol::MonitorArea> list;
  for (const PixelRect& monitor : screen_monitors(gtk_widget_get_display(widget_of(window_))))
    list.push_back(monitor_area(monitor, scale()));
  return list;
}

protocol::PixelPoint GtkShellCommandWindow::cursor_position() const {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget_of(window_)));
  int x = 0, y = 0;
  if (seat) gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
  return {x * scale(), y * scale()};
}

std::string GtkShellCommandWindow::title() const {
  const char* title = gtk_window_get_title(window_.gtk_window());
  return title ? title : "";
}

bool GtkShellCommandWindow::dark_theme() const {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark;
}

bool GtkShellCommandWindow::maximized() const { return window_.maximized(); }
bool GtkShellCommandWindow::minimized() const { return window_.minimized(); }
bool GtkShellCommandWindow::visible() const { return gtk_widget_get_visible(widget_of(window_)); }
bool GtkShellCommandWindow::focused() const { return gtk_window_is_active(window_.gtk_window()); }
bool GtkShellCommandWindow::decorated() const { return gtk_window_get_decorated(window_.gtk_window()); }
bool GtkShellCommandWindow::resizable() const { return gtk_window_get_resizable(window_.gtk_window()); }

}  // namespace pictavo::shell::gtk
