#pragma once
// A backend's event-loop thread as the shared shell code sees it: work posted to it runs there in
// the order posted, and work for it can be run there and waited for, within a bound.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "base/result.h"

namespace pictavo::shell::common {

// Far beyond any one piece of work on the loop, dialogs aside, so that only a loop that has
// stopped answering trips it, even on a busy machine.
inline constexpr std::chrono::milliseconds kCallBound{10000};

// The text a call that was given up answers with; also written to standard error.
std::string unanswered_call_text(std::chrono::milliseconds bound);
void report_unanswered_call(std::chrono::milliseconds bound);

// Claimed once: by the thread to run the work, or by the waiting caller to give it up.
class CallClaim {
 public:
  bool run() { return claim(kRunning); }
  bool give_up() { return claim(kGivenUp); }

 private:
  static constexpr int kWaiting = 0, kRunning = 1, kGivenUp = 2;
  bool claim(int as) {
    int expected = kWaiting;
    return state_.compare_exchange_strong(expected, as);
  }
  std::atomic<int> state_{kWaiting};
};

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

class ThreadHop {
 public:
  explicit ThreadHop(std::chrono::milliseconds call_bound = kCallBound) : call_bound_(call_bound) {}
  virtual ~ThreadHop() = default;
  virtual bool is_current() const = 0;
  // Always queued, also from the thread itself; false when it could not be posted.
  virtual bool post(std::function<void()> work) = 0;

  // On the thread at once; elsewhere posted and awaited. Work that cannot be posted is dropped
  // with the only promise of its answer, so the wait ends in std::future_error, not never. Work
  // the thread has not started within the bound is given up and never runs: the caller gets the
  // unanswered-call error (as its Result, as nothing for void, else as std::runtime_error).
  template <class F>
  auto call(F work) -> std::invoke_result_t<F> {
    using T = std::invoke_result_t<F>;
    if (is_current()) return work();
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    auto claim = std::make_shared<CallClaim>();
    post([promise = std::move(promise), claim, work = std::move(work)]() mutable {
      if (!claim->run()) return;
      if constexpr (std::is_void_v<T>) {
        work();
        promise->set_value();
      } else {
        promise->set_value(work());
      }
    });
    // Work already running is waited for to its end: it may not be undone halfway.
    if (future.wait_for(call_bound_) == std::future_status::ready || !claim->give_up()) return future.get();
    report_unanswered_call(call_bound_);
    if constexpr (std::is_void_v<T>) {
      return;
    } else if constexpr (IsResult<T>::value) {
      return make_error(unanswered_call_text(call_bound_));
    } else {
      throw std::runtime_error(unanswered_call_text(call_bound_));
    }
  }

 private:
  std::chrono::milliseconds call_bound_;
};

}  // namespace pictavo::shell::common
