#include "os/start_failure_notice.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/windows/wide_text.h"
#include "shell/win32/import_hook.h"

namespace pictavo::os {
namespace {

struct Shown {
  std::wstring text, caption;
};
std::vector<Shown> boxes;  // what the stand-in for the message box was asked to show

int WINAPI record_box(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
  boxes.push_back({text ? text : L"", caption ? caption : L""});
  return IDOK;
}

// The process's standard error for as long as it lives.
class StandardError {
 public:
  explicit StandardError(HANDLE replacement) : was_(GetStdHandle(STD_ERROR_HANDLE)) {
    SetStdHandle(STD_ERROR_HANDLE, replacement);
  }
  ~StandardError() { SetStdHandle(STD_ERROR_HANDLE, was_); }
  StandardError(const StandardError&) = delete;
  StandardError& operator=(const StandardError&) = delete;

 private:
  HANDLE was_;
};

TEST(StartFailureNotice, TheSystemShowsTheTextOnlyWhereStandardErrorReachesNoOne) {
  // A program started from the desktop has no console; a console test program under Wine may.
  FreeConsole();
  shell::win32::ImportHook hook("user32.dll", "MessageBoxW", reinterpret_cast<void*>(&record_box));
  ASSERT_TRUE(hook.installed());
  boxes.clear();
  const std::string text = "Pictavo kon niet worden gestart: the Microsoft Edge WebView2 Runtime is not installed";

  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  {
    StandardError piped(write);  // read by whoever started the program
    show_start_failure(text);
  }
  CloseHandle(read);
  CloseHandle(write);
  EXPECT_TRUE(boxes.empty());

  for (HANDLE nowhere : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    boxes.clear();
    StandardError none(nowhere);
    show_start_failure(text + " — é");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, windows::wide_from_utf8(text + " — é"));
    EXPECT_EQ(boxes[0].caption, L"Pictavo");
  }
}

}  // namespace
}  // namespace pictavo::os
