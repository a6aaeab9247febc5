#pragma once
// cairo draws pictures into X windows through pools of shared memory that it sizes for the
// largest picture so far (eight times it: 256 MiB after one full-screen 4K window) and keeps
// for the program's life, mapped by the X server too: it looks for free pools to drop only when
// it hands out or takes back a piece of one.
#include <gdk/gdk.h>

namespace pictavo::shell::gtk {

// Main thread. Drops every pool no picture uses any more, in the program and in the server.
void let_free_upload_pools_go(GdkDisplay* display);

}  // namespace pictavo::shell::gtk
