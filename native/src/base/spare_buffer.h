#pragma once
// One large buffer kept for the next use of the same size. A buffer of tens of megabytes comes
// freshly mapped from the system every time, so each use would pay a page fault per page before
// writing a byte; the one before it, once nobody uses it, serves instead. Only a buffer of the
// size last asked for is kept, and only one, and only for a while: a program that sits in the
// tray between captures should not hold a screen's worth of memory it may never use again.
// Safe to use from any thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace pictavo {

// How long a spare waits for the next use before it is let go: long enough for a working run
// of captures (take, look, save, take again), short against the hours the program stays in the
// tray.
inline constexpr std::chrono::milliseconds kSpareKeep{std::chrono::minutes(5)};

template <class Buffer>
class SpareBuffer {
 public:
  explicit SpareBuffer(std::chrono::milliseconds keep = kSpareKeep) : keep_(keep) {}
  SpareBuffer(const SpareBuffer&) = delete;
  SpareBuffer& operator=(const SpareBuffer&) = delete;

  ~SpareBuffer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (keeper_.joinable()) keeper_.join();
  }

  // The spare when it has `bytes` bytes, else nothing; a spare of another size is let go.
  std::optional<Buffer> take(std::size_t bytes) {
    std::optional<Buffer> out;
    std::optional<Buffer> dropped;  // freed after the lock
    {
      std::lock_guard lock(mutex_);
      wanted_bytes_ = bytes;
      (spare_bytes_ == bytes ? out : dropped) = std::exchange(spare_, std::nullopt);
      spare_bytes_ = 0;
    }
    changed_.notify_all();
    return out;
  }

  // A buffer its last user let go of: the spare from now on (an older one goes) when it has the
  // size last asked for, else let go.
  void give_back(Buffer buffer, std::size_t bytes) {
    std::optional<Buffer> dropped(std::move(buffer));
    {
      std::lock_guard lock(mutex_);
      if (bytes == 0 || bytes != wanted_bytes_ || stopping_) return;
      std::swap(spare_, dropped);
      spare_bytes_ = bytes;
      given_back_at_ = std::chrono::steady_clock::now();
      if (!keeper_.joinable()) keeper_ = std::thread([this] { let_go_when_unused(); });
    }
    changed_.notify_all();
  }

  // The bytes of the spare kept now; 0 for none.
  std::size_t spare_bytes() {
    std::lock_guard lock(mutex_);
    return spare_ ? spare_bytes_ : 0;
  }

 private:
  // The keeper thread: lets a spare go once it has waited `keep_` unused; a newer spare starts
  // its own wait.
  void let_go_when_unused() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (!spare_) {
        changed_.wait(lock);
        continue;
      }
      const auto kept_since = given_back_at_;
      const bool changed = changed_.wait_until(lock, kept_since + keep_,
                                               [&] { return stopping_ || !spare_ || given_back_at_ != kept_since; });
      if (changed) continue;
      std::optional<Buffer> dropped = std::exchange(spare_, std::nullopt);
      spare_bytes_ = 0;
      lock.unlock();
      dropped.reset();  // a large unmap, outside the lock
      lock.lock();
    }
  }

  const std::chrono::milliseconds keep_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t wanted_bytes_ = 0;
  std::optional<Buffer> spare_;
  std::size_t spare_bytes_ = 0;
  std::chrono::steady_clock::time_point given_back_at_{};
  bool stopping_ = false;
  std::thread keeper_;
};

}  // namespace pictavo
