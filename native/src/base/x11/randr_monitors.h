#pragma once
// The X screen's monitors as RandR lists them, with the monitors declared without an output (an
// ultrawide split by `xrandr --setmonitor`) that GDK's own list leaves out. The one monitor list
// of the Linux program: the capture and the window shell both read it.
#include <vector>

#include "base/monitor_choice.h"

// Xlib's display, declared as Xlib declares it, so that includers are spared its macros.
typedef struct _XDisplay Display;  // NOLINT(modernize-use-using,bugprone-reserved-identifier): Xlib's own

namespace pictavo::x11 {

// The monitors of the display's default screen, in physical pixels, in the server's order.
// Without RandR 1.5, or when the server lists none, the whole screen is the one monitor. The
// caller owns the connection and traps its errors.
std::vector<PixelRect> randr_monitors(Display* display);

}  // namespace pictavo::x11
