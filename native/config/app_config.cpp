/*
 * Builds the program's built-in shell configuration: the main window's settings, the shell
 * commands the pages may call with the windows allowed to call them, and the AppConfig that
 * gathers these with the product's name, version, identifier, icon and the page set passed in.
 * Only build_generated_context puts the pieces together; the others are also usable alone.
 */
#include "config/app_config.h"

#include "core/page_colours.h"

namespace pictavo::config {

shell::WindowSpec main_window_spec() {
  shell::WindowSpec spec;
  spec.label = "main";
  spec.page = "index.html";
  spec.title = kProductName;
  spec.inner_size = shell::LogicalSize{460, 700};
  spec.min_inner_size = shell::LogicalSize{420, 680};
  spec.centered = true;
  spec.visible = false;
  // No system frame or title bar, but a shadow is kept.
  spec.decorations = false;
  spec.transparent = false;
  spec.background = kPageBackground;
  spec.shadow = true;
  spec.topmost = false;
  spec.taskbar_hidden = false;
  spec.resizable = true;
  spec.maximizable = true;
  spec.lasting = true;
  return spec;
}

shell::PermissionSet window_permissions() {
  shell::PermissionSet permissions;
  // Only windows with these labels may call the commands below.
  permissions.windows = {"main", "capture", "preview", "ruler", "ruler-settings"};
  // Application information and window queries, the maximise toggle and the drag start;
  // nothing that sets a window's size or position.
  permissions.commands = {
      "app.name",
      "app.version",
      "app.identifier",
      "window.scale_factor",
      "window.inner_size",
      "window.outer_size",
      "window.inner_position",
      "window.outer_position",
      "window.current_monitor",
      "window.available_monitors",
      "window.cursor_position",
      "window.title",
      "window.theme",
      "window.is_maximized",
      "window.is_minimized",
      "window.is_visible",
      "window.is_focused",
      "window.is_decorated",
      "window.is_resizable",
      "window.is_maximizable",
      "window.toggle_maximize",
      "window.start_dragging",
  };
  return permissions;
}

shell::AppConfig build_generated_context(shell::PageSet pages) {
  shell::AppConfig config;
  config.product_name = kProductName;
  config.version = kVersion;
  config.identifier = kIdentifier;
  config.package = {"Pictavo", "Snelle schermopname, kleurkiezer en schermlineaal", "pictavo"};
  config.windows = {main_window_spec()};
  // No content security policy is set for the pages.
  config.content_security_policy = std::nullopt;
  // Local file access is limited to this pattern under the application's cache folder.
  config.local_file_scope = "$APPCACHE/**";
  config.page_global_object = true;
  config.permissions = window_permissions();
  config.window_icon = window_icon();
  // The page set is moved in, so the caller's copy is used up.
  config.pages = std::move(pages);
  return config;
}

}  // namespace pictavo::config
