#pragma once
// Texts at the Win32 boundary: the system speaks UTF-16, the program UTF-8, and the system's
// error codes become the texts a user is shown.
#include <windows.h>

#include <string>
#include <string_view>

namespace pictavo::os::windows {

// Invalid UTF-8 becomes U+FFFD.
std::wstring wide_from_utf8(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf8_from_wide(std::wstring_view text);

// The system's message for the code, without its line end; empty when it has none.
std::string system_message(DWORD code);
// "<message> (os error <code>)", the form of file, registry and process failures.
std::string os_error_text(DWORD code);
// "<message> (0x<HRESULT>)", the form of screen failures; the code alone without a message.
std::string hresult_error_text(DWORD code);

}  // namespace pictavo::os::windows
