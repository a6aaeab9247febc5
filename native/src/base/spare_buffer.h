#pragma once
// One large buffer kept for the next use of the same size. A buffer of tens of megabytes comes
// freshly mapped from the system every time, so each use would pay a page fault per page before
// writing a byte; the one before it, once nobody uses it, serves instead. Only a buffer of the
// size last asked for is kept, and only one. Safe to use from any thread.
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>

namespace pictavo {

template <class Buffer>
class SpareBuffer {
 public:
  // The spare when it has `bytes` bytes, else nothing; a spare of another size is let go.
  std::optional<Buffer> take(std::size_t bytes) {
    std::optional<Buffer> out;
    std::optional<Buffer> dropped;  // freed after the lock
    std::lock_guard lock(mutex_);
    wanted_bytes_ = bytes;
    (spare_bytes_ == bytes ? out : dropped).swap(spare_);
    spare_bytes_ = 0;
    return out;
  }

  // A buffer its last user let go of: the spare from now on (an older one goes) when it has the
  // size last asked for, else let go.
  void give_back(Buffer buffer, std::size_t bytes) {
    std::optional<Buffer> dropped(std::move(buffer));
    std::lock_guard lock(mutex_);
    if (bytes == 0 || bytes != wanted_bytes_) return;
    spare_.swap(dropped);
    spare_bytes_ = bytes;
  }

  // The bytes of the spare kept now; 0 for none.
  std::size_t spare_bytes() {
    std::lock_guard lock(mutex_);
    return spare_ ? spare_bytes_ : 0;
  }

 private:
  std::mutex mutex_;
  std::size_t wanted_bytes_ = 0;
  std::optional<Buffer> spare_;
  std::size_t spare_bytes_ = 0;
};

}  // namespace pictavo
