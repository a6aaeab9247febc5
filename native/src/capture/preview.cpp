#include "capture/preview.h"

#include <algorithm>
#include <cstdint>

#include "capture/capture_states.h"
#include "capture/frame_files.h"
#include "capture/preview_backdrop.h"
#include "capture/save_folder.h"
#include "core/page_colours.h"
#include "core/settings_access.h"
#include "core/states.h"
#include "core/window_management.h"
#include "encode/image_file.h"
#include "os/process_info.h"
#include "os/services.h"

namespace pictavo {

Result<std::filesystem::path> write_preview_image(shell::App& app, const RgbaImage& image) {
  auto folder = ensure_frames_folder(app);
  if (!folder) return std::move(folder).take_error();
  std::filesystem::path path =
      *folder / frame_file_name(app.get_state<os::Services>().process().process_id(), "preview", "png");
  if (Status written = write_image_file(image, path, ImageFormat::png); !written)
    return std::move(written).take_error();
  return path;
}

Status store_preview(shell::App& app, RgbaImage image, std::filesystem::path image_path,
                     std::optional<os::ScreenRect> monitor) {
  auto& state = app.get_state<PreviewState>();
  FrameFileHold file = hold_frame_file(image_path);
  state.loadable.add(file);
  auto preview = state.lock_to_change();
  if (!preview) {
    // Never shown: the file goes (off the caller's thread, which may be the main one).
    std::vector<FrameFileHold> holds = state.loadable.withdraw(file);
    holds.push_back(std::move(file));
    let_go_on_worker(app, std::move(holds));
    return std::move(preview).take_error();
  }
  **preview = Preview{std::move(image), std::move(image_path), monitor};
  return {};
}

namespace {

shell::WindowSpec preview_spec(const std::string& title) {
  shell::WindowSpec spec;
  spec.label = kPreviewLabel;
  spec.page = "preview.html";
  spec.title = title;
  spec.inner_size = kPreviewSize;
  spec.min_inner_size = shell::LogicalSize{760, 540};
  // Shown once placed on the capture's monitor; GTK alone would centre it on a monitor of its
  // own choosing.
  spec.centered = false;
  spec.visible = false;
  spec.decorations = false;
  spec.transparent = false;
  spec.background = kPageBackground;
  spec.shadow = true;
  spec.topmost = false;
  spec.taskbar_hidden = false;
  spec.resizable = true;
  spec.maximizable = true;
  return spec;
}

std::string preview_title(shell::App& app) {
  auto settings = read_settings(app);
  bool dutch = settings && settings->language == "nl";
  return dutch ? "Pictavo \u2014 werkruimte" : "Pictavo \u2014 workspace";
}

std::optional<os::ScreenRect> capture_monitor(shell::App& app) {
  auto preview = app.get_state<PreviewState>().lock_to_read();
  if (!preview || !**preview) return std::nullopt;
  return (**preview)->monitor;
}

// The stored preview's picture, for a window not open yet.
std::shared_ptr<const RgbaImage> stored_picture(shell::App& app) {
  if (app.find_window(kPreviewLabel)) return nullptr;
  auto preview = app.get_state<PreviewState>().lock_to_read();
  if (!preview || !**preview) return nullptr;
  return preview_picture(app, (**preview)->image);
}

// The display's scale, as the main window (always there, shown or not) has it.
double display_scale(shell::App& app) {
  auto main = app.find_window("main");
  if (!main) return 1.0;
  auto scale = main->query_scale_factor();
  return scale && *scale > 0 ? *scale : 1.0;
}

std::int64_t centred(std::int32_t start, std::int32_t end, double length) {
  double free = static_cast<double>(std::int64_t{end} - start) - length;
  return start + static_cast<std::int64_t>(free > 0 ? free / 2 : 0);
}

shell::PhysicalPosition clamped(std::int64_t x, std::int64_t y) {
  auto limit = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return {limit(x), limit(y)};
}

// A new window: centred on the monitor, or at its top-left corner when it does not fit.
void place_on_monitor(shell::Window& window, const os::ScreenRect& monitor) {
  auto scale = window.query_scale_factor();
  double factor = scale && *scale > 0 ? *scale : 1.0;
  (void)window.move_to(clamped(centred(monitor.left, monitor.right, kPreviewSize.width * factor),
                               centred(monitor.top, monitor.bottom, kPreviewSize.height * factor)));
}

// An open window on another monitor moves over with it, keeping its place relative to the
// monitor; one already there stays where the user left it.
void follow_to_monitor(shell::Window& window, const os::ScreenRect& monitor) {
  auto current = window.query_monitor();
  auto position = window.query_outer_position();
  if (!current || !*current || !position) return;
  const shell::PhysicalPosition& from = (*current)->position;
  if (from.x == monitor.left && from.y == monitor.top) return;
  std::int64_t x = std::int64_t{position->x} - from.x + monitor.left;
  std::int64_t y = std::int64_t{position->y} - from.y + monitor.top;
  x = std::clamp<std::int64_t>(x, monitor.left, std::max(monitor.left, monitor.right - 1));
  y = std::clamp<std::int64_t>(y, monitor.top, std::max(monitor.top, monitor.bottom - 1));
  (void)window.move_to(clamped(x, y));
}

}  // namespace

std::shared_ptr<const RgbaImage> preview_picture(shell::App& app, const RgbaImage& image) {
  return std::make_shared<const RgbaImage>(preview_backdrop(image, display_scale(app)));
}

Status open_preview_window(shell::App& app) {
  return open_preview_window(app, capture_monitor(app), stored_picture(app));
}

Status open_preview_window(shell::App& app, std::optional<os::ScreenRect> monitor,
                           std::shared_ptr<const RgbaImage> picture) {
  if (auto open = app.find_window(kPreviewLabel)) {
    // The first step that fails ends it; the page fetches the new image after the reload.
    Status status = open->eval_page_script("location.reload()");
    // The page reloaded is answered the newest preview only; what the page before it was
    // answered, or never asked for, no page can load any more.
    if (status) let_go_on_worker(app, app.get_state<PreviewState>().loadable.window_gone());
    if (status && monitor) follow_to_monitor(*open, *monitor);
    if (status) status = open->show();
    if (status) status = open->restore();
    if (status) status = open->focus();
    if (!status) return make_error(shell_error_text(std::move(status).take_error()));
    return {};
  }
  shell::WindowSpec spec = preview_spec(preview_title(app));
  spec.centered = !monitor;
  // The picture is on show as the window maps; the page's controls and its own picture follow.
  spec.backdrop = std::move(picture);
  auto created = app.create_window(spec);
  if (!created) return make_error(shell_error_text(std::move(created).take_error()));
  (*created)->listen_window_events(let_go_when_gone(app, app.get_state<PreviewState>().loadable));
  if (monitor) place_on_monitor(**created, *monitor);
  if (Status shown = (*created)->show(); !shown) return make_error(shell_error_text(std::move(shown).take_error()));
  os::WindowEffects& effects = app.get_state<os::Services>().window_effects();
  exclude_from_capture(effects, **created);
  set_window_corners(effects, **created, true);
  (void)(*created)->focus();
  return {};
}

Result<PreviewInfo> get_preview(shell::App& app) {
  // A full screen capture's record may still be on its way while its window opens.
  if (Status stored = app.get_state<PreviewState>().pending.wait(); !stored) return std::move(stored).take_error();
  PreviewInfo info;
  {
    auto preview = app.get_state<PreviewState>().lock_to_read();
    if (!preview) return std::move(preview).take_error();
    if (!**preview) return make_error("There is no capture yet");
    info.width = (**preview)->image.width;
    info.height = (**preview)->image.height;
    info.image_path = (**preview)->image_path;
  }
  auto settings = read_settings(app);
  if (!settings) return std::move(settings).take_error();
  info.format = settings->format;
  info.save_directory = save_directory(*settings, app.get_state<os::Services>().desktop());
  info.language = settings->language;
  // Only the preview page asks, and it shows this file from now on, not an earlier one.
  let_go_on_worker(app, app.get_state<PreviewState>().loadable.answered(info.image_path));
  return info;
}

}  // namespace pictavo
