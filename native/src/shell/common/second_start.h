#pragma once
// What a later start hands the running copy, and its message on the backend's channel: a mark,
// the working folder, then each argument, all separated by a null character (which no argument
// or path can hold).
#include <optional>
#include <string>
#include <vector>

namespace pictavo::shell::common {

struct SecondStart {
  std::vector<std::string> args;  // UTF-8
  std::string working_folder;     // UTF-8
};

std::string encode_second_start(const SecondStart& start);
// Nothing for a message without the mark or the working folder.
std::optional<SecondStart> decode_second_start(const std::string& message);

}  // namespace pictavo::shell::common
