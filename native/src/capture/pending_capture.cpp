#include "capture/pending_capture.h"

#include <utility>

namespace pictavo {

void PendingCapture::begin(std::shared_future<Status> store) {
  std::lock_guard lock(mutex_);
  store_ = std::move(store);
}

Status PendingCapture::wait() {
  std::shared_future<Status> store;
  {
    std::lock_guard lock(mutex_);
    store = store_;
  }
  if (!store.valid()) return {};
  return store.get();
}

}  // namespace pictavo
