#pragma once
// One large buffer kept for the next use of the same size. A buffer of tens of megabytes comes
// freshly mapped from the system every time, so each use would pay a page fault per page before
// writing a byte; the one before it, once nobody uses it, serves instead. Only a buffer of the
// size last asked for is kept, and only one, and only for a while: a program that sits in the
// tray between captures should not hold a screen's worth of memory it may never use again.
// Safe to use from any thread.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>

#include "base/idle_timer.h"

namespace pictavo {

// How long a spare waits for the next use before it is let go: long enough for a working run
// of captures (take, look, save, take again), short against the hours the program stays in the
// tray.
inline constexpr std::chrono::milliseconds kSpareKeep{std::chrono::minutes(5)};

template <class Buffer>
class SpareBuffer {
 public:
  explicit SpareBuffer(std::chrono::milliseconds keep = kSpareKeep) : idle_(keep, [this] { let_go_if_unused(); }) {}
  SpareBuffer(const SpareBuffer&) = delete;
  SpareBuffer& operator=(const SpareBuffer&) = delete;

  ~SpareBuffer() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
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
    return out;
  }

  // A buffer its last user let go of: the spare from now on (an older one goes) when it has the
  // size last asked for, else let go.
  void give_back(Buffer buffer, std::size_t bytes) {
    std::optional<Buffer> dropped(std::move(buffer));
    std::lock_guard lock(mutex_);
    if (bytes == 0 || bytes != wanted_bytes_ || stopping_) return;
    keep(dropped, bytes);
  }

  // A buffer made ready before its first use: the spare when none is kept and nothing of
  // another size was asked for last; false when it is let go instead.
  bool prepare(Buffer buffer, std::size_t bytes) {
    std::optional<Buffer> dropped(std::move(buffer));
    std::lock_guard lock(mutex_);
    if (bytes == 0 || spare_ || (wanted_bytes_ != 0 && bytes != wanted_bytes_) || stopping_) return false;
    wanted_bytes_ = bytes;
    keep(dropped, bytes);
    return true;
  }

  // The bytes of the spare kept now; 0 for none.
  std::size_t spare_bytes() {
    std::lock_guard lock(mutex_);
    return spare_ ? spare_bytes_ : 0;
  }

 private:
  // With the lock held; the spare it replaces ends up in `buffer`, freed after the lock.
  void keep(std::optional<Buffer>& buffer, std::size_t bytes) {
    std::swap(spare_, buffer);
    spare_bytes_ = bytes;
    kept_since_ = std::chrono::steady_clock::now();
    idle_.restart();
  }

  // On the timer's thread; a spare kept since the timer was set waits its own time.
  void let_go_if_unused() {
    std::optional<Buffer> dropped;  // a large unmap, outside the lock
    std::lock_guard lock(mutex_);
    if (std::chrono::steady_clock::now() - kept_since_ < idle_.wait()) return;
    dropped = std::exchange(spare_, std::nullopt);
    spare_bytes_ = 0;
  }

  std::mutex mutex_;
  std::size_t wanted_bytes_ = 0;
  std::optional<Buffer> spare_;
  std::size_t spare_bytes_ = 0;
  std::chrono::steady_clock::time_point kept_since_{};
  bool stopping_ = false;
  // Last, so that its thread has ended before the rest goes.
  IdleTimer idle_;
};

}  // namespace pictavo
