#pragma once
// The single running copy as the shared start sees it: the first copy's guard hears later
// starts over the backend's channel.
#include <functional>
#include <memory>

#include "shell/common/second_start.h"

namespace pictavo::shell::common {

class InstanceGuard {
 public:
  virtual ~InstanceGuard() = default;
  // Hears later starts on a thread of its own; `on_start` runs there, once per start.
  virtual void listen(std::function<void(SecondStart)> on_start) = 0;
};

struct GuardOutcome {
  std::unique_ptr<InstanceGuard> guard;  // the first copy's guard; empty after a hand-over
  bool handed_over = false;
};

}  // namespace pictavo::shell::common
