#include "capture/save_folder.h"

#include <cctype>
#include <optional>

#include "base/utf8_path.h"

namespace pictavo {

namespace {

bool ends_in_separator(std::string_view folder) {
  return !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
}

bool is_bare_drive(std::string_view folder) {
  return folder.size() == 2 && std::isalpha(static_cast<unsigned char>(folder[0])) != 0 && folder[1] == ':';
}

}  // namespace

std::filesystem::path save_directory(const Settings& settings, os::Desktop* desktop) {
  // An empty text names no folder; with a separator added it would point at the root.
  if (settings.last_save_dir && !settings.last_save_dir->empty()) {
    const std::string& folder = *settings.last_save_dir;
    std::filesystem::path path = path_from_utf8(folder);
    if (!ends_in_separator(folder) && !is_bare_drive(folder)) path += std::filesystem::path::preferred_separator;
    return path;
  }
  std::optional<std::filesystem::path> pictures;
  if (desktop != nullptr) pictures = desktop->pictures_folder();
  return pictures.value_or(std::filesystem::path(".")) / "Rovevoza";
}

std::string saved_file_name(const std::tm& local_time, std::string_view format) {
  char stamp[64] = {};
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local_time);
  return "Pictavo_" + std::string(stamp) + "." + std::string(format);
}

}  // namespace pictavo
