#include "shell/win32/ui_thread.h"

#include <utility>

#include "shell/common/reported_run.h"

namespace pictavo::shell::win32 {
namespace {

constexpr UINT kRunMessage = WM_APP + 1;
constexpr const wchar_t* kClassName = L"PictavoUiQueue";

bool register_class(WNDPROC procedure) {
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = kClassName;
  return RegisterClassExW(&type) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

UiThread::UiThread(std::chrono::milliseconds call_bound) : ThreadHop(call_bound), thread_id_(GetCurrentThreadId()) {
  if (!register_class(window_procedure)) return;
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
}

UiThread::~UiThread() {
  HWND window = nullptr;
  {
    std::lock_guard lock(mutex_);
    window = std::exchange(window_, nullptr);
  }
  if (window) DestroyWindow(window);
}

bool UiThread::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (!window_) return false;
  queue_.push_back(std::move(work));
  if (signalled_) return true;
  signalled_ = PostMessageW(window_, kRunMessage, 0, 0) != 0;
  if (!signalled_) queue_.pop_back();
  return signalled_;
}

// One piece per message: a piece that runs a nested loop (a dialog, a window move) lets the
// next pieces run inside it, still in their order.
void UiThread::run_next() {
  std::function<void()> work;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) {
      signalled_ = false;
      return;
    }
    work = std::move(queue_.front());
    queue_.pop_front();
    signalled_ = !queue_.empty() && PostMessageW(window_, kRunMessage, 0, 0) != 0;
  }
  common::run_reported(work, "", "a task of the UI thread failed with an unknown exception");
}

int UiThread::run_loop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

bool UiThread::quit(int code) {
  return post([code] { PostQuitMessage(code); });
}

LRESULT CALLBACK UiThread::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == kRunMessage) {
    if (auto* self = reinterpret_cast<UiThread*>(GetWindowLongPtrW(window, GWLP_USERDATA))) self->run_next();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace pictavo::shell::win32
