#pragma once
// The UI thread: a message-only window on it receives the work other threads post, in the
// order posted; work for it can also be run there and waited for.
#include <windows.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

#include "shell/common/thread_hop.h"

namespace pictavo::shell::win32 {

class UiThread final : public common::ThreadHop {
 public:
  // On the thread that runs the message loop; a call from another thread waits for it at most
  // `call_bound` (see ThreadHop::call).
  explicit UiThread(std::chrono::milliseconds call_bound = common::kCallBound);
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;
  ~UiThread() override;

  bool ready() const { return window_ != nullptr; }
  bool is_current() const override { return GetCurrentThreadId() == thread_id_; }
  DWORD thread_id() const { return thread_id_; }

  // Always queued, also from the UI thread; false when it could not be posted.
  bool post(std::function<void()> work) override;

  // Runs the thread's messages until WM_QUIT; its code is the answer.
  int run_loop();
  // Ends the loop with `code`, from any thread.
  bool quit(int code);

 private:
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void run_next();

  DWORD thread_id_;
  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool signalled_ = false;  // a run message is on its way
};

}  // namespace pictavo::shell::win32
