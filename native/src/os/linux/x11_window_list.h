#pragma once
// The windows a user sees on an X screen, read from what the window manager publishes or, without
// one that does, from the windows on the root.
#include <vector>

#include "os/screen.h"

// Xlib's display, declared as Xlib declares it, so that includers are spared its macros.
typedef struct _XDisplay Display;  // NOLINT(modernize-use-using,bugprone-reserved-identifier): Xlib's own

namespace pictavo::os {

// Topmost first: each viewable, not minimised window with a title, with the frame its window
// manager draws around it. Windows may vanish while they are read: the caller traps the
// display's errors, and a window whose reads fail is left out. `root` is the screen's root
// window (an Xlib Window).
std::vector<ListedWindow> list_top_windows(Display* display, unsigned long root);

}  // namespace pictavo::os
