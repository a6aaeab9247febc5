#pragma once
// The GTK event-loop thread: work posted to it runs as idle sources of the default context.
#include <chrono>
#include <functional>
#include <thread>

#include "shell/common/thread_hop.h"

namespace pictavo::shell::gtk {

// Always queued, also from the main thread; runs in the order posted.
void post_to_main_loop(std::function<void()> work);

class UiThread final : public common::ThreadHop {
 public:
  // On the thread that runs the default main context.
  explicit UiThread(std::chrono::milliseconds call_bound = common::kCallBound)
      : ThreadHop(call_bound), id_(std::this_thread::get_id()) {}
  bool is_current() const override { return std::this_thread::get_id() == id_; }
  bool post(std::function<void()> work) override {
    post_to_main_loop(std::move(work));
    return true;
  }

 private:
  std::thread::id id_;
};

}  // namespace pictavo::shell::gtk
