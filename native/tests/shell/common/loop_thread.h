#pragma once
// A stand-in for a backend's event-loop thread: a thread of its own runs what is posted, in
// order. Posting can be refused, as a backend's thread refuses once its loop is gone.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "shell/common/thread_hop.h"

namespace pictavo::shell::common {

class LoopThread final : public ThreadHop {
 public:
  explicit LoopThread(std::chrono::milliseconds call_bound = kCallBound)
      : ThreadHop(call_bound), thread_([this] { loop(); }) {}
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;
  ~LoopThread() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  bool is_current() const override { return std::this_thread::get_id() == thread_.get_id(); }
  bool post(std::function<void()> work) override {
    if (refusing) return false;
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    wake_.notify_one();
    return true;
  }
  // Returns once everything posted before the call has run.
  void drain() {
    call([] {});
  }

  std::atomic<bool> refusing{false};

 private:
  void loop() {
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pictavo::shell::common
