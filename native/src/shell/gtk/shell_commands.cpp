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

}  // namespace pictavo::shell::gtk

namespace pictavo::shell::protocol {

template <class BackendWindow>
int CommandWindow<BackendWindow>::scale() const {
  return window_.scale();
}

template <class BackendWindow>
protocol::PixelSize CommandWindow<BackendWindow>::size() const {
  int width = 0, height = 0;
  gtk_window_get_size(window_.gtk_window(), &width, &height);
  return {width * scale(), height * scale()};
}

template <class BackendWindow>
protocol::PixelPoint CommandWindow<BackendWindow>::frame_position() const {
  GdkRectangle frame{};
  if (GdkWindow* native = gtk_widget_get_window(gtk::widget_of(window_))) gdk_window_get_frame_extents(native, &frame);
  return {frame.x * scale(), frame.y * scale()};
}

template <class BackendWindow>
std::optional<protocol::MonitorArea> CommandWindow<BackendWindow>::current_monitor() const {
  auto monitor = gtk::window_monitor(gtk::widget_of(window_), scale());
  if (!monitor) return std::nullopt;
  return gtk::monitor_area(*monitor, scale());
}

template <class BackendWindow>
std::vector<protocol::MonitorArea> CommandWindow<BackendWindow>::monitors() const {
  std::vector<protocol::MonitorArea> list;
  for (const PixelRect& monitor : gtk::screen_monitors(gtk_widget_get_display(gtk::widget_of(window_))))
    list.push_back(gtk::monitor_area(monitor, scale()));
  return list;
}

template <class BackendWindow>
protocol::PixelPoint CommandWindow<BackendWindow>::cursor_position() const {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(gtk::widget_of(window_)));
  int x = 0, y = 0;
  if (seat) gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
  return {x * scale(), y * scale()};
}

template <class BackendWindow>
std::string CommandWindow<BackendWindow>::title() const {
  const char* title = gtk_window_get_title(window_.gtk_window());
  return title ? title : "";
}

template <class BackendWindow>
bool CommandWindow<BackendWindow>::dark_theme() const {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark;
}

template <class BackendWindow>
bool CommandWindow<BackendWindow>::maximized() const {
  return window_.maximized();
}
template <class BackendWindow>
bool CommandWindow<BackendWindow>::minimized() const {
  return window_.minimized();
}
template <class BackendWindow>
bool CommandWindow<BackendWindow>::visible() const {
  return gtk_widget_get_visible(gtk::widget_of(window_));
}
template <class BackendWindow>
bool CommandWindow<BackendWindow>::focused() const {
  return gtk_window_is_active(window_.gtk_window());
}
template <class BackendWindow>
bool CommandWindow<BackendWindow>::decorated() const {
  return gtk_window_get_decorated(window_.gtk_window());
}
template <class BackendWindow>
bool CommandWindow<BackendWindow>::resizable() const {
  return gtk_window_get_resizable(window_.gtk_window());
}

template class CommandWindow<gtk::GtkShellWindow>;

}  // namespace pictavo::shell::protocol
