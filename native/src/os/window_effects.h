#pragma once
// What the system can do to one of our windows beyond the shell's requests: leave it out of
// screen copies and choose its corners. Both are wishes: a system without them ignores them,
// and a failure is never reported.
#include <cstdint>
#include <memory>

namespace pictavo::os {

// The system's own handle of a window, as the shell's native-handle query gives it.
using NativeWindow = std::uintptr_t;

class WindowEffects {
 public:
  virtual ~WindowEffects() = default;
  virtual void exclude_from_capture(NativeWindow window) = 0;
  virtual void set_corners(NativeWindow window, bool round) = 0;
};

std::shared_ptr<WindowEffects> make_system_window_effects();

}  // namespace pictavo::os
