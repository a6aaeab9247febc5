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
#include "shell/common/instance_guard.h"
#include "shell/common/second_start.h"

namespace pictavo::shell::gtk {

using common::SecondStart;

class SocketGuard final : public common::InstanceGuard {
 public:
  SocketGuard(posix::UniqueFd lock, posix::UniqueFd listener)
      : lock_(std::move(lock)), listener_(std::move(listener)) {}
  void listen(std::function<void(SecondStart)> on_start) override;

 private:
  posix::UniqueFd lock_;
  posix::UniqueFd listener_;
};

using common::GuardOutcome;

// Claims the single instance, or hands this start over to the running copy.
Result<GuardOutcome> claim_single_instance(const std::filesystem::path& runtime_folder, const std::string& identifier,
                                           const SecondStart& this_start);

}  // namespace pictavo::shell::gtk
