#pragma once
// The system's message for a Win32 error code, in the form every OS failure is shown in.
#include <windows.h>

#include <string>

namespace pictavo::shell::win32 {

std::string win32_error_text(DWORD code);
inline std::string last_error_text() { return win32_error_text(GetLastError()); }

}  // namespace pictavo::shell::win32
