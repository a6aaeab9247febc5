#include "capture/overlay_window.h"

#include <chrono>
#include <thread>

#include "core/page_colours.h"
#include "core/window_management.h"

namespace pictavo {

namespace {

// The close is posted to the main thread, which may be busy for a moment.
constexpr auto kCloseWait = std::chrono::seconds(2);
constexpr auto kClosePoll = std::chrono::milliseconds(5);

void close_previous_overlay(shell::App& app) {
  if (!app.find_window(kOverlayLabel)) return;
  close_window_by_label(app, kOverlayLabel);
  auto deadline = std::chrono::steady_clock::now() + kCloseWait;
  while (app.find_window(kOverlayLabel) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kClosePoll);
  }
}

shell::WindowSpec overlay_spec(const std::string& tool) {
  shell::WindowSpec spec;
  spec.label = kOverlayLabel;
  spec.page = "overlay.html?mode=" + tool;
  spec.title = "Pictavo";
  spec.visible = false;
  spec.taskbar_hidden = true;
  spec.shadow = false;
  spec.resizable = false;
  spec.maximizable = false;
  spec.decorations = false;
  spec.transparent = false;
  spec.background = kOverlayBackground;
  spec.topmost = true;
  spec.centered = false;
  return spec;
}

}  // namespace

Status open_overlay_window(shell::App& app, const std::string& tool, const os::ScreenRect& monitor) {
  close_previous_overlay(app);
  auto created = app.create_window(overlay_spec(tool));
  if (!created) return make_error(shell_error_text(std::move(created).take_error()));
  shell::Window& overlay = **created;
  set_window_corners(overlay, false);
  auto width = static_cast<std::uint32_t>(monitor.right - monitor.left);
  auto height = static_cast<std::uint32_t>(monitor.bottom - monitor.top);
  // Each request runs only when the one before it could be delivered.
  Status status = overlay.move_to(shell::PhysicalPosition{monitor.left, monitor.top});
  if (status) status = overlay.resize(shell::PhysicalSize{width, height});
  if (status) status = overlay.show();
  if (status) status = overlay.focus();
  if (!status) return make_error(shell_error_text(std::move(status).take_error()));
  return {};
}

}  // namespace pictavo
