#include "os/window_effects.h"

namespace pictavo::os {

namespace {

class X11WindowEffects : public WindowEffects {
 public:
  // X11 has no per-window capture exclusion; the capture flow hides our windows instead.
  void exclude_from_capture(NativeWindow) override {}
  // X11 window managers draw corners themselves; there is no preference to ask for.
  void set_corners(NativeWindow, bool) override {}
};

}  // namespace

std::shared_ptr<WindowEffects> make_system_window_effects() { return std::make_shared<X11WindowEffects>(); }

}  // namespace pictavo::os
