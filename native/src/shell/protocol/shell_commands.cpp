#include "shell/protocol/shell_commands.h"

#include <nlohmann/json.hpp>

namespace pictavo::shell::protocol {
namespace {

using nlohmann::json;

json point_json(PixelPoint point) { return {{"x", point.x}, {"y", point.y}}; }

json size_json(PixelSize size) { return {{"width", size.width}, {"height", size.height}}; }

json monitor_json(const MonitorArea& monitor) {
  return {
      {"position", point_json(monitor.position)}, {"size", size_json(monitor.size)}, {"scaleFactor", monitor.scale}};
}

}  // namespace

Result<std::string> run_shell_command(const AppConfig& config, ShellCommandWindow& window, std::string_view command) {
  if (!config.permissions.allows(window.label(), command)) {
    return make_error("The shell command " + std::string(command) + " is not allowed in the window " + window.label());
  }
  if (window.gone()) return make_error("The window has been closed");

  if (command == "window.start_dragging") {
    window.start_dragging();
    return std::string("null");
  }
  if (command == "window.toggle_maximize") {
    if (!window.maximizable()) return make_error("The window cannot be maximised");
    window.toggle_maximize();
    return std::string("null");
  }
  if (command == "window.scale_factor") return json(window.scale()).dump();
  if (command == "window.inner_size" || command == "window.outer_size") return size_json(window.size()).dump();
  if (command == "window.inner_position" || command == "window.outer_position") {
    return point_json(window.frame_position()).dump();
  }
  if (command == "window.current_monitor") {
    auto monitor = window.current_monitor();
    return (monitor ? monitor_json(*monitor) : json(nullptr)).dump();
  }
  if (command == "window.available_monitors") {
    json list = json::array();
    for (const auto& monitor : window.monitors()) list.push_back(monitor_json(monitor));
    return list.dump();
  }
  if (command == "window.cursor_position") return point_json(window.cursor_position()).dump();
  if (command == "window.title") return json(window.title()).dump();
  if (command == "window.theme") return json(window.dark_theme() ? "dark" : "light").dump();
  if (command == "window.is_maximized") return json(window.maximized()).dump();
  if (command == "window.is_minimized") return json(window.minimized()).dump();
  if (command == "window.is_visible") return json(window.visible()).dump();
  if (command == "window.is_focused") return json(window.focused()).dump();
  if (command == "window.is_decorated") return json(window.decorated()).dump();
  if (command == "window.is_resizable") return json(window.resizable()).dump();
  if (command == "window.is_maximizable") return json(window.maximizable()).dump();
  if (command == "app.name") return json(config.product_name).dump();
  if (command == "app.version") return json(config.version).dump();
  if (command == "app.identifier") return json(config.identifier).dump();
  return make_error("The shell command " + std::string(command) + " does not exist");
}

}  // namespace pictavo::shell::protocol
