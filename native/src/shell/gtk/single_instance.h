#pragma once
// One running copy per user session: a lock file held with flock (released by the kernel when
// a copy dies, so a crashed run never blocks the next) and a Unix socket beside it on which the
// running copy hears of later starts. Both live in the runtime folder, keyed by the identifier.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/posix/unique_fd.h"
#include "base/result.h"
#include "shell/core/second_start.h"

namespace pictavo::shell::gtk {

using core::SecondStart;

class InstanceGuard {
 public:
  InstanceGuard(posix::UniqueFd lock, posix::UniqueFd listener)
      : lock_(std::move(lock)), listener_(std::move(listener)) {}
  // Hears later starts on a thread of its own; `on_start` runs there, once per start.
  void listen(std::function<void(SecondStart)> on_start);

 private:
  posix::UniqueFd lock_;
  posix::UniqueFd listener_;
};

struct GuardOutcome {
  std::unique_ptr<InstanceGuard> guard;  // the first copy's guard; empty after a hand-over
  bool handed_over = false;
};

// Claims the single instance, or hands this start over to the running copy.
Result<GuardOutcome> claim_single_instance(const std::filesystem::path& runtime_folder, const std::string& identifier,
                                           const SecondStart& this_start);

}  // namespace pictavo::shell::gtk
