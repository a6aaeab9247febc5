#include "shell/win32/job_pool.h"

#include <cstdio>
#include <memory>

#include "shell/core/reported_run.h"

namespace pictavo::shell::win32 {
namespace {

void CALLBACK run_job(PTP_CALLBACK_INSTANCE instance, void* data) {
  std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
  CallbackMayRunLong(instance);
  core::run_reported(*job, "a background job failed: ", "a background job failed");
}

}  // namespace

JobPool::JobPool(DWORD max_workers) {
  InitializeThreadpoolEnvironment(&environment_);
  pool_ = CreateThreadpool(nullptr);
  if (!pool_) return;
  SetThreadpoolThreadMaximum(pool_, max_workers);
  SetThreadpoolCallbackPool(&environment_, pool_);
}

JobPool::~JobPool() {
  // Jobs still running keep their worker; the pool goes when the last one ends.
  if (pool_) CloseThreadpool(pool_);
  DestroyThreadpoolEnvironment(&environment_);
}

bool JobPool::run(std::function<void()> job) {
  auto* copy = new std::function<void()>(std::move(job));
  if (TrySubmitThreadpoolCallback(run_job, copy, pool_ ? &environment_ : nullptr)) return true;
  delete copy;
  std::fprintf(stderr, "Pictavo: a background job cannot be started: %s\n", "the thread pool refused it");
  return false;
}

}  // namespace pictavo::shell::win32
