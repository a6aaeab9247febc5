// The system's message for a GetLastError code, as the user sees it everywhere else in Windows.
#include <windows.h>

#include <string>

#include "base/os_error_text.h"
#include "base/windows/system_message.h"
#include "base/windows/wide_text.h"

namespace pictavo {

namespace windows {

std::string system_message(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message(buffer != nullptr ? buffer : L"", length);
  if (buffer != nullptr) ::LocalFree(buffer);
  // The messages end in a line break (and some in spaces before it).
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.pop_back();
  }
  return utf8_from_wide(message);
}

}  // namespace windows

std::string system_error_text(int code) {
  std::string message = windows::system_message(static_cast<unsigned long>(code));
  if (message.empty()) message = "Unknown error";
  return os_error_text(message, code);
}

}  // namespace pictavo
