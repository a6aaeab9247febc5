#pragma once
// The test thread as the tray's UI thread: closures posted to it run while it pumps messages.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "shell/win32/tray_icon.h"

namespace pictavo::shell::win32::testing {

constexpr UINT kRunClosure = WM_APP + 40;

inline PostToUi post_to_this_thread() {
  const DWORD thread = GetCurrentThreadId();
  return [thread](std::function<void()> work) {
    auto* boxed = new std::function<void()>(std::move(work));
    if (PostThreadMessageW(thread, kRunClosure, 0, reinterpret_cast<LPARAM>(boxed))) return true;
    delete boxed;
    return false;
  };
}

inline void pump_once() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.hwnd == nullptr && message.message == kRunClosure) {
      auto* work = reinterpret_cast<std::function<void()>*>(message.lParam);
      (*work)();
      delete work;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Pumps until `done` says so; false when the time runs out first.
inline bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    pump_once();
  }
  return true;
}

inline bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Under Wine a Unix program can be started like any other; the shell script drives X.
inline bool start_unix_shell(const std::string& script) {
  std::wstring command = L"/bin/sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace pictavo::shell::win32::testing
