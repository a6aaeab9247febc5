#include "capture/frame_files.h"

#include <chrono>
#include <cstdint>
#include <limits>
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

std::string frame_file_name(std::uint32_t process_id, std::string_view stem, std::string_view extension) {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  std::int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return std::string(stem) + "-" + std::to_string(process_id) + "-" + std::to_string(nanoseconds) + "." +
         std::string(extension);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The leading run of decimal digits of `text`, at most `longest` of them; empty for none or too many.
std::string_view leading_digits(std::string_view text, std::size_t longest) {
  std::size_t count = 0;
  while (count < text.size() && is_digit(text[count])) ++count;
  if (count == 0 || count > longest) return {};
  return text.substr(0, count);
}

bool take_prefix(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

std::optional<std::uint32_t> frame_file_owner(std::string_view name) {
  std::string_view extension;
  if (take_prefix(name, "capture-")) extension = ".bmp";
  else if (take_prefix(name, "preview-")) extension = ".png";
  else return std::nullopt;
  std::string_view pid = leading_digits(name, 10);
  if (pid.empty()) return std::nullopt;
  name.remove_prefix(pid.size());
  if (!take_prefix(name, "-")) return std::nullopt;
  // The time is a signed 64-bit count: at most 19 digits, with a sign before 1970.
  (void)take_prefix(name, "-");
  std::string_view time = leading_digits(name, 19);
  if (time.empty()) return std::nullopt;
  name.remove_prefix(time.size());
  if (name != extension) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : pid) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::string io_error_text(const std::error_code& error) { return os_error_text(error.message(), error.value()); }

}  // namespace pictavo
