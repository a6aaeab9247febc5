/*
 * Runs jobs on detached worker threads that share one Shared block. `run` queues a job and starts
 * a worker when fewer workers are idle than jobs are queued, up to `max_workers`. Each worker
 * takes jobs from the front and reports what they throw. The worker that finishes the only busy
 * job while none is queued then calls `after_last_job`.
 */
#include "shell/common/job_pool.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "shell/common/reported_run.h"

namespace pictavo::shell::common {

struct JobPool::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  std::size_t workers = 0;
  std::size_t idle = 0;
  std::size_t max_workers = 1;
  std::function<void()> after_last_job;
};

namespace {

// The thread gets its own copy of the shared_ptr, so Shared lives on after the JobPool is gone.
void work(const std::shared_ptr<JobPool::Shared>& shared) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(shared->mutex);
      ++shared->idle;
      shared->wake.wait(lock, [&] { return !shared->jobs.empty(); });
      --shared->idle;
      job = std::move(shared->jobs.front());
      shared->jobs.pop_front();
    }
    run_reported(job, "a background job failed: ", "a background job failed");
    bool last = false;
    {
      std::lock_guard lock(shared->mutex);
      // idle + 1 == workers means every other worker is waiting. With 3 workers and 2 idle, this
      // one ran the last busy job.
      last = shared->jobs.empty() && shared->idle + 1 == shared->workers;
    }
    // Called with the lock released, so the hook may itself call run.
    if (last && shared->after_last_job) shared->after_last_job();
  }
}

}  // namespace

JobPool::JobPool(std::size_t max_workers, std::function<void()> after_last_job) : shared_(std::make_shared<Shared>()) {
  shared_->max_workers = max_workers;
  shared_->after_last_job = std::move(after_last_job);
}

void JobPool::run(std::function<void()> job) {
  std::unique_lock lock(shared_->mutex);
  shared_->jobs.push_back(std::move(job));
  // Example: 1 idle worker and 2 queued jobs start a new worker if fewer than max_workers run.
  if (shared_->idle < shared_->jobs.size() && shared_->workers < shared_->max_workers) {
    try {
      std::thread(work, shared_).detach();
      // Counted only once the thread exists. The new worker cannot run before this, as it waits on
      // the lock run still holds.
      ++shared_->workers;
    } catch (const std::system_error& error) {
      // The workers there are still take the job.
      std::fprintf(stderr, "Pictavo: a worker thread cannot be started: %s\n", error.what());
    }
  }
  shared_->wake.notify_one();
}

}  // namespace pictavo::shell::common
