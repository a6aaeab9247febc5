#pragma once
// UTF-8 inside the program, UTF-16 at the Win32 calls: the shell's short names for base's
// conversions.
#include <string>
#include <string_view>

namespace pictavo::shell::win32 {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace pictavo::shell::win32
