#include "capture/saving.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "base/utf8_path.h"
#include "capture/capture_states.h"
#include "capture/frame_files.h"
#include "capture/save_folder.h"
#include "core/settings_access.h"
#include "core/settings_commands.h"
#include "encode/image_file.h"
#include "os/dialogs.h"
#include "os/services.h"

namespace pictavo {

namespace {

ImageFormat format_of(const std::string& name) {
  if (name == "webp") return ImageFormat::webp;
  if (name == "bmp") return ImageFormat::bmp;
  return ImageFormat::png;
}

std::string upper_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Two direct saves within one second would share a name; the later one gets "-2", "-3", ...
std::filesystem::path free_name_in(const std::filesystem::path& folder, const std::string& name) {
  std::filesystem::path candidate = folder / name;
  const std::filesystem::path stem = candidate.stem();
  const std::filesystem::path extension = candidate.extension();
  std::error_code error;
  for (int number = 2; std::filesystem::exists(candidate, error); ++number) {
    std::filesystem::path numbered = stem;
    numbered += "-" + std::to_string(number);
    numbered += extension;
    candidate = folder / numbered;
  }
  return candidate;
}

bool is_dutch(const Settings& settings) { return settings.language == "nl"; }

}  // namespace

Result<std::filesystem::path> save_preview(shell::App& app, const std::string& format, bool save_as) {
  auto normalized = normalize_format(format);
  if (!normalized) return std::move(normalized).take_error();
  const std::string& name = *normalized;

  RgbaImage image;
  {
    auto preview = app.get_state<PreviewState>().lock_to_read();
    if (!preview) return std::move(preview).take_error();
    if (!**preview) return make_error("There is no capture to save");
    image = (**preview)->image;
  }
  auto settings = read_settings(app);
  if (!settings) return std::move(settings).take_error();
  auto& services = app.get_state<os::Services>();
  std::filesystem::path folder = save_directory(*settings, services.desktop());
  std::tm now = services.desktop().local_time_now();
  std::string file_name = saved_file_name(now, name);

  std::filesystem::path target;
  if (save_as) {
    os::SaveDialogRequest request{
        .title = is_dutch(*settings) ? "Pictavo opslaan als" : "Save Pictavo as",
        .start_folder = folder,
        .proposed_name = file_name,
        .filter_name = upper_case(name),
        .filter_pattern = "*." + name,
        .default_extension = name,
    };
    auto chosen = services.dialogs().save_file(request);
    if (!chosen) return make_error("Save cancelled");
    target = *chosen;
  } else {
    target = free_name_in(folder, file_name);
  }

  if (target.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) return make_error(io_error_text(error));
  }
  if (Status written = write_image_file(image, target, format_of(name)); !written)
    return std::move(written).take_error();

  auto changed = change_settings(app, [&](Settings& s) {
    s.format = name;
    if (save_as) {
      if (target.has_parent_path()) {
        s.last_save_dir = utf8_from_path(target.parent_path());
      } else {
        s.last_save_dir.reset();
      }
    }
  });
  if (!changed) return std::move(changed).take_error();
  return target;
}

Result<std::filesystem::path> choose_save_directory(shell::App& app) {
  auto settings = read_settings(app);
  if (!settings) return std::move(settings).take_error();
  auto& services = app.get_state<os::Services>();
  os::FolderDialogRequest request{
      .title = is_dutch(*settings) ? "Kies standaard opslaglocatie" : "Choose default save location",
      .start_folder = save_directory(*settings, services.desktop()),
  };
  auto chosen = services.dialogs().choose_folder(request);
  if (!chosen) return make_error("Folder selection cancelled");
  auto changed = change_settings(app, [&](Settings& s) { s.last_save_dir = utf8_from_path(*chosen); });
  if (!changed) return std::move(changed).take_error();
  return *chosen;
}

Status open_save_folder(shell::App& app) {
  auto settings = read_settings(app);
  if (!settings) return std::move(settings).take_error();
  auto& services = app.get_state<os::Services>();
  std::filesystem::path folder = save_directory(*settings, services.desktop());
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return make_error(io_error_text(error));
  return services.desktop().open_folder(folder);
}

}  // namespace pictavo
