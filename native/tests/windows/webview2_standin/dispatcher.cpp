#include "dispatcher.h"

#include <utility>

#include "com_object.h"

namespace pictavo::webview2_standin {
namespace {

constexpr UINT kRunWork = WM_APP + 7;
constexpr wchar_t kWindowClass[] = L"PictavoWebView2StandinDispatcher";

}  // namespace

LPWSTR co_task_copy(std::wstring_view text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!copy) return nullptr;
  text.copy(copy, text.size());
  copy[text.size()] = L'\0';
  return copy;
}

std::unique_ptr<Dispatcher> Dispatcher::create() {
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = &Dispatcher::window_procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = kWindowClass;
  RegisterClassExW(&type);  // a second environment of the process finds it registered
  std::unique_ptr<Dispatcher> made(new Dispatcher());
  made->thread_ = GetCurrentThreadId();
  made->window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
  if (!made->window_) return nullptr;
  SetWindowLongPtrW(made->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.get()));
  return made;
}

Dispatcher::~Dispatcher() {
  if (window_) DestroyWindow(window_);
}

void Dispatcher::post(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));
  if (!PostMessageW(window_, kRunWork, 0, reinterpret_cast<LPARAM>(boxed))) delete boxed;
}

UINT_PTR Dispatcher::after(std::chrono::milliseconds delay, std::function<void()> work) {
  const UINT_PTR id = next_timer_++;
  timers_[id] = std::move(work);
  SetTimer(window_, id, static_cast<UINT>(delay.count()), nullptr);
  return id;
}

void Dispatcher::cancel(UINT_PTR timer) {
  KillTimer(window_, timer);
  timers_.erase(timer);
}

LRESULT CALLBACK Dispatcher::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Dispatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == kRunWork) {
    std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lparam));
    (*work)();
    return 0;
  }
  if (message == WM_TIMER && self) {
    KillTimer(window, wparam);
    auto it = self->timers_.find(wparam);
    if (it == self->timers_.end()) return 0;
    auto work = std::move(it->second);
    self->timers_.erase(it);
    work();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace pictavo::webview2_standin
