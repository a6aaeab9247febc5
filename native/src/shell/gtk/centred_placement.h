#pragma once
// Where a centred window opens: in the middle of the monitor under the pointer, the one the
// capture and the monitor query would name from the X server's RandR list. GTK's own centring
// reads GDK's list, which leaves out monitors declared without an output. Main thread only.
#include <gtk/gtk.h>

#include <optional>

#include "base/geometry.h"

namespace pictavo::shell::gtk {

// The outer top-left, in screen pixels, for `window` at the size it is about to map with;
// nothing when the display has no pointer or lists no monitor.
std::optional<PhysicalPosition> centred_position(GtkWindow* window);

}  // namespace pictavo::shell::gtk
