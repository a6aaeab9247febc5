#pragma once
// A backend's event-loop thread as the shared shell code sees it: work posted to it runs there in
// the order posted, and work for it can be run there and waited for.
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace pictavo::shell::core {

class ThreadHop {
 public:
  virtual ~ThreadHop() = default;
  virtual bool is_current() const = 0;
  // Always queued, also from the thread itself; false when it could not be posted.
  virtual bool post(std::function<void()> work) = 0;

  // On the thread at once; elsewhere posted and awaited. Work that cannot be posted is dropped
  // with the only promise of its answer, so the wait ends in std::future_error, not never.
  template <class F>
  auto call(F work) -> std::invoke_result_t<F> {
    using T = std::invoke_result_t<F>;
    if (is_current()) return work();
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    post([promise = std::move(promise), work = std::move(work)]() mutable {
      if constexpr (std::is_void_v<T>) {
        work();
        promise->set_value();
      } else {
        promise->set_value(work());
      }
    });
    return future.get();
  }
};

}  // namespace pictavo::shell::core
