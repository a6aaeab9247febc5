#pragma once
// Work for the thread that made the environment, run from its message loop the way the runtime
// completes its calls and raises its events: never inside the call that asked for them.
#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace pictavo::webview2_standin {

class Dispatcher {
 public:
  // On the thread whose loop runs the work.
  static std::unique_ptr<Dispatcher> create();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;
  ~Dispatcher();

  bool on_own_thread() const { return GetCurrentThreadId() == thread_; }
  void post(std::function<void()> work);
  // Runs `work` once after `delay`; the answer cancels it.
  UINT_PTR after(std::chrono::milliseconds delay, std::function<void()> work);
  void cancel(UINT_PTR timer);

 private:
  Dispatcher() = default;
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
  DWORD thread_ = 0;
  UINT_PTR next_timer_ = 1;
  std::map<UINT_PTR, std::function<void()>> timers_;
};

}  // namespace pictavo::webview2_standin
