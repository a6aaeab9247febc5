#pragma once
// A capture's file being written and its record stored while its window opens. The page's
// command waits for it, so that a page never reads the file before it is complete, nor the
// record before this one.
#include <future>
#include <mutex>

#include "base/result.h"

namespace pictavo {

class PendingCapture {
 public:
  // The store under way from now on. Readers wait for the last one begun: the record stored
  // last is the one kept.
  void begin(std::shared_future<Status> store);
  // The last begun store's result once it has ended; success when none was begun. Never waits
  // for anything but the store itself, which needs no other thread.
  Status wait();

 private:
  std::mutex mutex_;
  std::shared_future<Status> store_;
};

}  // namespace pictavo
