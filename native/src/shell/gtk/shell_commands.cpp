#include "shell/linux/shell_commands.h"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "shell/linux/linux_app.h"
#include "shell/linux/linux_window.h"

namespace pictavo::shell::gtk {
namespace {

using nlohmann::json;

json size_of(GtkWindow* window, int scale) {
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  return {{"width", width * scale}, {"height", height * scale}};
}

json monitor_json(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  int s = gdk_monitor_get_scale_factor(monitor);
  return {{"position", {{"x", area.x * s}, {"y", area.y * s}}},
          {"size", {{"width", area.width * s}, {"height", area.height * s}}},
          {"scaleFactor", s}};
}

}  // namespace

Result<std::string> run_shell_command(LinuxApp& app, LinuxWindow& window, std::string_view command) {
  if (!app.config().permissions.allows(window.label(), command)) {
    return make_error("The shell command " + std::string(command) + " is not allowed in the window " + window.label());
  }
  if (window.gone()) return make_error("The window has been closed");
  GtkWindow* gtk_window = window.gtk_window();
  GtkWidget* widget = GTK_WIDGET(gtk_window);
  GdkWindow* native = gtk_widget_get_window(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);
  int scale = window.scale();

  if (command == "window.start_dragging") {
    window.start_dragging();
    return std::string("null");
  }
  if (command == "window.toggle_maximize") {
    if (!window.maximizable()) return make_error("The window cannot be maximised");
    window.toggle_maximize();
    return std::string("null");
  }
  if (command == "window.scale_factor") return json(scale).dump();
  if (command == "window.inner_size" || command == "window.outer_size") return size_of(gtk_window, scale).dump();
  if (command == "window.inner_position" || command == "window.outer_position") {
    GdkRectangle frame{};
    if (native) gdk_window_get_frame_extents(native, &frame);
    return json{{"x", frame.x * scale}, {"y", frame.y * scale}}.dump();
  }
  if (command == "window.current_monitor") {
    GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native) : nullptr;
    return (monitor ? monitor_json(monitor) : json(nullptr)).dump();
  }
  if (command == "window.available_monitors") {
    json list = json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    return list.dump();
  }
  if (command == "window.cursor_position") {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    int x = 0, y = 0;
    if (seat) gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
    return json{{"x", x * scale}, {"y", y * scale}}.dump();
  }
  if (command == "window.title") return json(gtk_window_get_title(gtk_window) ? gtk_window_get_title(gtk_window) : "").dump();
  if (command == "window.theme") {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return json(dark ? "dark" : "light").dump();
  }
  if (command == "window.is_maximized") return json(window.maximized()).dump();
  if (command == "window.is_minimized") return json(window.minimized()).dump();
  if (command == "window.is_visible") return json(static_cast<bool>(gtk_widget_get_visible(widget))).dump();
  if (command == "window.is_focused") return json(static_cast<bool>(gtk_window_is_active(gtk_window))).dump();
  if (command == "window.is_decorated") return json(static_cast<bool>(gtk_window_get_decorated(gtk_window))).dump();
  if (command == "window.is_resizable") return json(static_cast<bool>(gtk_window_get_resizable(gtk_window))).dump();
  if (command == "window.is_maximizable") return json(window.maximizable()).dump();
  if (command == "app.name") return json(app.config().product_name).dump();
  if (command == "app.version") return json(app.config().version).dump();
  if (command == "app.identifier") return json(app.config().identifier).dump();
  return make_error("The shell command " + std::string(command) + " does not exist");
}

}  // namespace pictavo::shell::gtk
