#include "capture/frame_files.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "base/os_error_text.h"
#include "core/window_management.h"

namespace pictavo {

Result<std::filesystem::path> ensure_frames_folder(shell::App& app) {
  auto cache = app.app_cache_folder();
  if (!cache) return make_error(shell_error_text(std::move(cache).take_error()));
  std::filesystem::path folder = *cache / "frames";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return make_error(io_error_text(error));
  return folder;
}

std::string frame_file_name(std::string_view stem, std::string_view extension) {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  std::int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return std::string(stem) + "-" + std::to_string(getpid()) + "-" + std::to_string(nanoseconds) + "." +
         std::string(extension);
}

std::string io_error_text(const std::error_code& error) { return os_error_text(error.message(), error.value()); }

}  // namespace pictavo
