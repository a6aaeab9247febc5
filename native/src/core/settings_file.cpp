#include "core/settings_file.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>

#include "base/durable_file.h"
#include "base/os_error_text.h"
#include "core/settings_json.h"
#include "core/settings_saver.h"

namespace pictavo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.json";

std::string error_text(const std::error_code& error) { return os_error_text(error.message(), error.value()); }

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<Settings> read_settings_file(const fs::path& path) {
  FileRead file = read_small_file(path, kSettingsFileLimit);
  if (file.kind != FileRead::Kind::text) return std::nullopt;
  auto parsed = deserialize_settings(file.text);
  if (!parsed) return std::nullopt;
  return std::move(parsed).value();
}

// Replaces the file only when nothing is lost by it: a file we may not write is refused, and one
// that holds no settings we can read is first moved aside; if that fails, it stays as it is.
Status store_settings_text(const fs::path& path, const std::string& text) {
  FileRead current = read_small_file(path, kSettingsFileLimit);
  if (current.kind != FileRead::Kind::missing) {
    if (auto writable = check_writable(path); !writable) return writable;
    bool usable = current.kind == FileRead::Kind::text && deserialize_settings(current.text).ok();
    if (!usable) {
      if (auto aside = set_aside(path, now_seconds()); !aside) return std::move(aside).take_error();
    }
  }
  return replace_file(path, text);
}

}  // namespace

fs::path settings_path(shell::App& app) {
  auto folder = app.app_config_folder();
  fs::path base = folder ? folder.value() : fs::path(".");
  return base / kFileName;
}

Settings load_settings(shell::App& app) {
  fs::path path = settings_path(app);
  remove_stale_temporaries(path);
  std::optional<Settings> loaded = read_settings_file(path);
  Settings settings = loaded ? std::move(*loaded) : default_settings();

  if (!settings.ruler_compacted) {
    settings.ruler_thickness = std::clamp<std::uint32_t>(settings.ruler_thickness / 2, 44, 180);
    settings.ruler_compacted = true;
  }
  if (!settings.ruler_readout_fit) {
    settings.ruler_thickness = std::max<std::uint32_t>(settings.ruler_thickness, 78);
    settings.ruler_readout_fit = true;
    (void)save_settings(app, settings);
  }
  return settings;
}

namespace {

Status make_settings_folder(const fs::path& path) {
  if (!path.has_parent_path()) return {};
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return make_error(error_text(error));
  return {};
}

}  // namespace

Status save_settings(shell::App& app, const Settings& settings) {
  fs::path path = settings_path(app);
  if (auto folder = make_settings_folder(path); !folder) return folder;
  auto text = serialize_settings_pretty(settings);
  if (!text) return std::move(text).take_error();
  return store_settings_text(path, *text);
}

Status queue_settings_save(shell::App& app, const Settings& settings) {
  if (!app.has_state<SettingsSaver>()) return save_settings(app, settings);
  fs::path path = settings_path(app);
  if (auto folder = make_settings_folder(path); !folder) return folder;
  // The write's own failures are told only on standard error: what can refuse it is seen here.
  if (auto folder = check_writable(path.parent_path()); path.has_parent_path() && !folder) return folder;
  if (auto writable = check_writable(path); !writable) return writable;
  auto text = serialize_settings_pretty(settings);
  if (!text) return std::move(text).take_error();
  app.get_state<SettingsSaver>().submit(std::move(text).value());
  return {};
}

void register_settings_saver(shell::App& app) {
  (void)app.register_state<SettingsSaver>([path = settings_path(app)](const std::string& text) -> Status {
    if (auto folder = make_settings_folder(path); !folder) return folder;
    return store_settings_text(path, text);
  });
}

void flush_settings_saves(shell::App& app) {
  if (app.has_state<SettingsSaver>()) app.get_state<SettingsSaver>().flush();
}

}  // namespace pictavo
