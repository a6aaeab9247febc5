#pragma once
// The hand-over message of a later start: a mark, the working folder, then each argument, all
// separated by a null character (which no Windows argument or path can hold).
#include <optional>
#include <string>

#include "shell/win32/single_instance.h"

namespace pictavo::shell::win32 {

std::string encode_second_start(const SecondStart& start);
std::optional<SecondStart> decode_second_start(const std::string& message);

}  // namespace pictavo::shell::win32
