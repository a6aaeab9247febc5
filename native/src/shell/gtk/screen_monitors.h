#pragma once
// The monitors the shell answers with: the X server's RandR list, the one the capture takes the
// pointer's monitor from, not GDK's (which leaves out monitors declared without an output). Main
// thread only; everything in physical pixels.
#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "base/monitor_choice.h"

namespace pictavo::shell::gtk {

std::vector<PixelRect> screen_monitors(GdkDisplay* display);

// The monitor of a realised window, by its outer rectangle (`scale` device pixels to a GDK
// unit): the one it overlaps most, else the nearest. Nothing before the window is realised.
std::optional<PixelRect> window_monitor(GtkWidget* window, int scale);

}  // namespace pictavo::shell::gtk
