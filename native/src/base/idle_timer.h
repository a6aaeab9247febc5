#pragma once
// Work to do once something has gone unused for a while: each restart() moves the moment on, and
// the work runs on a thread of the timer's own once that moment passes without another restart.
// The thread starts with the first restart and ends with the timer. Safe to use from any thread.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace pictavo {

class IdleTimer {
 public:
  IdleTimer(std::chrono::milliseconds wait, std::function<void()> on_idle)
      : wait_(wait), on_idle_(std::move(on_idle)) {}
  IdleTimer(const IdleTimer&) = delete;
  IdleTimer& operator=(const IdleTimer&) = delete;

  // A pending run is dropped; one under way is finished first.
  ~IdleTimer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // The work runs `wait` from now, unless restarted before.
  void restart() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      due_ = std::chrono::steady_clock::now() + wait_;
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
  }

  std::chrono::milliseconds wait() const { return wait_; }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (!due_) {
        changed_.wait(lock);
        continue;
      }
      const auto due = *due_;
      if (changed_.wait_until(lock, due, [&] { return stopping_ || due_ != due; })) continue;
      due_.reset();
      // Outside the lock: the work may take its own locks and restart the timer.
      lock.unlock();
      on_idle_();
      lock.lock();
    }
  }

  const std::chrono::milliseconds wait_;
  const std::function<void()> on_idle_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::chrono::steady_clock::time_point> due_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pictavo
