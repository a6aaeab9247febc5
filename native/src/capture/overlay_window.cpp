#include "capture/overlay_window.h"

#include "capture/capture_states.h"
#include "core/page_colours.h"
#include "core/window_gone.h"
#include "core/window_management.h"
#include "os/services.h"

namespace pictavo {

namespace {

shell::WindowSpec overlay_spec(const std::string& tool, std::shared_ptr<const RgbaImage> frozen) {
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
  // The frozen screen is on show the moment the window maps, before the page has loaded it.
  spec.backdrop = std::move(frozen);
  return spec;
}

}  // namespace

Status open_overlay_window(shell::App& app, const std::string& tool, const os::ScreenRect& monitor,
                           std::shared_ptr<const RgbaImage> frozen, std::chrono::milliseconds close_wait) {
  // An overlay that outlives the wait makes the creation below fail with the shell's text.
  (void)close_and_wait_until_gone(app, kOverlayLabel, close_wait);
  auto created = app.create_window(overlay_spec(tool, std::move(frozen)));
  if (!created) return make_error(shell_error_text(std::move(created).take_error()));
  shell::Window& overlay = **created;
  overlay.listen_window_events(let_go_when_gone(app, app.get_state<CaptureState>().loadable));
  set_window_corners(app.get_state<os::Services>().window_effects(), overlay, false);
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
