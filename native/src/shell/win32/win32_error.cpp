#include "shell/win32/win32_error.h"

#include "base/os_error_text.h"
#include "shell/win32/wide_text.h"

namespace pictavo::shell::win32 {

std::string win32_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message = length > 0 && buffer ? std::wstring(buffer, length) : L"Unknown error";
  if (buffer) LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.pop_back();
  }
  return os_error_text(to_utf8(message), static_cast<int>(code));
}

}  // namespace pictavo::shell::win32
