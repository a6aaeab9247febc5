#include "core/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "core/os_error_text.h"
#include "core/settings_json.h"

namespace pictavo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.json";

std::string error_text(const std::error_code& error) { return os_error_text(error.message(), error.value()); }
std::string errno_text(int code) { return error_text(std::error_code(code, std::generic_category())); }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

Result<std::string> read_whole_file(const fs::path& path) {
  errno = 0;
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return make_error(errno_text(errno));
  std::string text;
  char buffer[8192];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, count);
  if (std::ferror(file.get())) return make_error("read failed");
  return text;
}

// Written beside the target and renamed over it, so a failed write never leaves half a file.
Status write_whole_file(const fs::path& path, const std::string& text) {
  fs::path temporary = path;
  temporary += ".tmp";
  errno = 0;
  File file(std::fopen(temporary.c_str(), "wb"));
  if (!file) return make_error(errno_text(errno));
  bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  int code = errno;
  written = written && std::fflush(file.get()) == 0;
  if (!written) code = errno != 0 ? errno : code;
  std::FILE* raw = file.release();
  if (std::fclose(raw) != 0 && written) {
    written = false;
    code = errno;
  }
  std::error_code ignored;
  if (!written) {
    fs::remove(temporary, ignored);
    return make_error(errno_text(code != 0 ? code : EIO));
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, ignored);
    return make_error(error_text(error));
  }
  return {};
}

// An existing file we could not use keeps its content under another name.
void set_aside(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(path, error))) return;
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  fs::path aside = path;
  aside += ".bad-" + std::to_string(seconds.count());
  fs::rename(path, aside, error);
}

}  // namespace

fs::path settings_path(shell::App& app) {
  auto folder = app.app_config_folder();
  fs::path base = folder ? folder.value() : fs::path(".");
  return base / kFileName;
}

Settings load_settings(shell::App& app) {
  fs::path path = settings_path(app);
  std::optional<Settings> loaded;
  if (auto text = read_whole_file(path)) {
    if (auto parsed = deserialize_settings(*text)) loaded = std::move(parsed).value();
  }
  bool unusable_file = !loaded;
  Settings settings = loaded ? std::move(*loaded) : default_settings();

  if (!settings.ruler_compacted) {
    settings.ruler_thickness = std::clamp<std::uint32_t>(settings.ruler_thickness / 2, 44, 180);
    settings.ruler_compacted = true;
  }
  if (!settings.ruler_readout_fit) {
    settings.ruler_thickness = std::max<std::uint32_t>(settings.ruler_thickness, 78);
    settings.ruler_readout_fit = true;
    if (unusable_file) set_aside(path);
    (void)save_settings(app, settings);
  }
  return settings;
}

Status save_settings(shell::App& app, const Settings& settings) {
  fs::path path = settings_path(app);
  if (path.has_parent_path()) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) return make_error(error_text(error));
  }
  auto text = serialize_settings_pretty(settings);
  if (!text) return std::move(text).take_error();
  return write_whole_file(path, *text);
}

}  // namespace pictavo
