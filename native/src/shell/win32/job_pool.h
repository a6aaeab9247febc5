#pragma once
// The blocking workers: the system thread pool, told that every job may run long, so that it
// starts another worker rather than let a job that waits on another job's window request
// starve the rest.
#include <windows.h>

#include <cstddef>
#include <functional>

namespace pictavo::shell::win32 {

class JobPool {
 public:
  explicit JobPool(DWORD max_workers);
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;
  ~JobPool();

  // Detached; false when the pool cannot take it.
  bool run(std::function<void()> job);

 private:
  PTP_POOL pool_ = nullptr;
  TP_CALLBACK_ENVIRON environment_{};
};

}  // namespace pictavo::shell::win32
