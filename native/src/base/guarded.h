#pragma once
// A value behind one mutex whose lock breaks for the rest of the run when an exception
// leaves a holder's scope; later takers get the state's lock-error text instead of the value.
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "base/result.h"

namespace pictavo {

struct LockTexts {
  const char* to_change;
  const char* to_read;
};

template <class T>
class Guarded {
 public:
  class Lock {
   public:
    Lock(Lock&& other) noexcept = default;
    Lock& operator=(Lock&&) = delete;
    ~Lock() {
      if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_start_) {
        owner_->broken_.store(true);
      }
    }
    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }

   private:
    friend class Guarded;
    explicit Lock(Guarded& owner)
        : owner_(&owner), lock_(owner.mutex_), exceptions_at_start_(std::uncaught_exceptions()) {}
    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_start_;
  };

  Guarded(T value, LockTexts texts) : value_(std::move(value)), texts_(texts) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Waits for the lock; a broken lock is released at once and answered with its text.
  Result<Lock> lock_to_change() { return take(texts_.to_change); }
  Result<Lock> lock_to_read() { return take(texts_.to_read); }

  bool broken() const { return broken_.load(); }

 private:
  Result<Lock> take(const char* text) {
    Lock lock(*this);
    if (broken_.load()) return make_error(text);
    return lock;
  }

  std::mutex mutex_;
  std::atomic<bool> broken_{false};
  T value_;
  LockTexts texts_;
};

}  // namespace pictavo
