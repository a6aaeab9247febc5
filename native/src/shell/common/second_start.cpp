/*
 * Packs a later start into one string for the running copy and unpacks it there. The two functions
 * must agree on the order: mark, folder, then arguments.
 */
#include "shell/common/second_start.h"

#include <iterator>
#include <string_view>

namespace pictavo::shell::common {
namespace {

constexpr std::string_view kMark = "pictavo-second-start";

}  // namespace

std::string encode_second_start(const SecondStart& start) {
  std::string message(kMark);
  message.push_back('\0');
  message += start.working_folder;
  for (const auto& arg : start.args) {
    message.push_back('\0');
    message += arg;
  }
  return message;
}

std::optional<SecondStart> decode_second_start(const std::string& message) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    // Splits at every null character. A message with none yields one part and is refused below.
    const std::size_t end = message.find('\0', begin);
    parts.push_back(message.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  // "pictavo-second-start\0/home\0-v" splits into mark, "/home" and "-v". Mark and folder alone
  // give an empty argument list.
  if (parts.size() < 2 || parts[0] != kMark) return std::nullopt;
  SecondStart start;
  start.working_folder = std::move(parts[1]);
  start.args.assign(std::make_move_iterator(parts.begin() + 2), std::make_move_iterator(parts.end()));
  return start;
}

}  // namespace pictavo::shell::common
