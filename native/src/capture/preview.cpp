#include "capture/preview.h"

#include <nlohmann/json.hpp>

#include "capture/capture_states.h"
#include "capture/encode/image_file.h"
#include "capture/frame_files.h"
#include "capture/save_folder.h"
#include "core/states.h"
#include "core/window_management.h"
#include "os/services.h"

namespace pictavo {

Result<std::filesystem::path> write_preview_image(shell::App& app, const RgbaImage& image) {
  auto folder = ensure_frames_folder(app);
  if (!folder) return std::move(folder).take_error();
  std::filesystem::path path = *folder / frame_file_name("preview", "png");
  if (Status written = write_image_file(image, path, ImageFormat::png); !written) return std::move(written).take_error();
  return path;
}

Status store_preview(shell::App& app, RgbaImage image, std::filesystem::path image_path) {
  auto preview = app.get_state<PreviewState>().lock_to_change();
  if (!preview) return std::move(preview).take_error();
  **preview = Preview{std::move(image), std::move(image_path)};
  return {};
}

namespace {

shell::WindowSpec preview_spec(const std::string& title) {
  shell::WindowSpec spec;
  spec.label = kPreviewLabel;
  spec.page = "preview.html";
  spec.title = title;
  spec.inner_size = shell::LogicalSize{1120, 760};
  spec.min_inner_size = shell::LogicalSize{760, 540};
  spec.centered = true;
  spec.visible = true;
  spec.decorations = false;
  spec.transparent = false;
  spec.shadow = true;
  spec.topmost = false;
  spec.taskbar_hidden = false;
  spec.resizable = true;
  spec.maximizable = true;
  return spec;
}

std::string preview_title(shell::App& app) {
  auto settings = app.get_state<SettingsState>().lock_to_read();
  bool dutch = settings && (*settings)->language == "nl";
  return dutch ? "Pictavo \u2014 werkruimte" : "Pictavo \u2014 workspace";
}

}  // namespace

Status open_preview_window(shell::App& app) {
  if (auto open = app.find_window(kPreviewLabel)) {
    // The first step that fails ends it; the page fetches the new image after the reload.
    Status status = open->eval_page_script("location.reload()");
    if (status) status = open->show();
    if (status) status = open->restore();
    if (status) status = open->focus();
    if (!status) return make_error(shell_error_text(std::move(status).take_error()));
    return {};
  }
  auto created = app.create_window(preview_spec(preview_title(app)));
  if (!created) return make_error(shell_error_text(std::move(created).take_error()));
  exclude_from_capture(**created);
  set_window_corners(**created, true);
  (void)(*created)->focus();
  return {};
}

Result<JsonText> get_preview(shell::App& app) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::filesystem::path image_path;
  {
    auto preview = app.get_state<PreviewState>().lock_to_read();
    if (!preview) return std::move(preview).take_error();
    if (!**preview) return make_error("There is no capture yet");
    width = (**preview)->image.width;
    height = (**preview)->image.height;
    image_path = (**preview)->image_path;
  }
  Settings settings;
  {
    auto live = app.get_state<SettingsState>().lock_to_read();
    if (!live) return std::move(live).take_error();
    settings = clone_settings(**live);
  }
  nlohmann::ordered_json info;
  info["imagePath"] = image_path.string();
  info["width"] = width;
  info["height"] = height;
  info["format"] = settings.format;
  info["saveDirectory"] = save_directory(settings, app.get_state<os::Services>().desktop.get()).string();
  info["language"] = settings.language;
  return JsonText{info.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
}

}  // namespace pictavo
