#pragma once
// UTF-8, the text of pages, settings and JSON, to and from the UTF-16 of the wide Win32 calls.
// Unpaired surrogates from the system become U+FFFD; invalid UTF-8 the same.
#include <string>
#include <string_view>

namespace pictavo::windows {

std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

}  // namespace pictavo::windows
