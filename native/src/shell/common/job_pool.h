#pragma once
// The blocking workers: detached threads that run jobs in the order given. A new worker is
// started whenever every worker is busy, up to a limit, so that a job waiting on another
// job's window request cannot starve the pool.
#include <cstddef>
#include <functional>
#include <memory>

namespace pictavo::shell::common {

class JobPool {
 public:
  // `after_last_job` runs on the worker that ends the last busy job while none waits.
  explicit JobPool(std::size_t max_workers, std::function<void()> after_last_job = {});
  void run(std::function<void()> job);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace pictavo::shell::common
