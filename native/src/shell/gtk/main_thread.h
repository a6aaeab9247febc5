#pragma once
// The event-loop thread: posting work to it in order, and running work there and waiting.
#include <functional>
#include <future>
#include <thread>
#include <type_traits>
#include <utility>

namespace pictavo::shell::gtk {

class MainThread {
 public:
  MainThread() : id_(std::this_thread::get_id()) {}
  bool is_current() const { return std::this_thread::get_id() == id_; }

  // Always queued, also from the main thread; runs in the order posted.
  static void post(std::function<void()> work);

  // On the main thread at once; elsewhere posted and awaited.
  template <class F>
  auto call(F work) -> std::invoke_result_t<F> {
    using T = std::invoke_result_t<F>;
    if (is_current()) return work();
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    post([promise, work = std::move(work)]() mutable {
      if constexpr (std::is_void_v<T>) {
        work();
        promise->set_value();
      } else {
        promise->set_value(work());
      }
    });
    return future.get();
  }

 private:
  std::thread::id id_;
};

}  // namespace pictavo::shell::gtk
