#include "shell/win32/wide_text.h"

#include "base/windows/wide_text.h"

namespace pictavo::shell::win32 {

std::wstring to_wide(std::string_view utf8) { return windows::wide_from_utf8(utf8); }

std::string to_utf8(std::wstring_view wide) { return windows::utf8_from_wide(wide); }

}  // namespace pictavo::shell::win32
