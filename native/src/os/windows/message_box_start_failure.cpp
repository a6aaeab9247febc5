#include <windows.h>

#include "base/windows/wide_text.h"
#include "os/start_failure_notice.h"

namespace pictavo::os {
namespace {

// A console, or standard error redirected to a file or pipe: someone reads the text there.
bool standard_error_read() {
  if (GetConsoleWindow() != nullptr) return true;
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  return error != nullptr && error != INVALID_HANDLE_VALUE && GetFileType(error) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void show_start_failure(const std::string& text) {
  if (standard_error_read()) return;
  MessageBoxW(nullptr, windows::wide_from_utf8(text).c_str(), L"Pictavo", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace pictavo::os
