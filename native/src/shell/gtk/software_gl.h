#pragma once
// Where the display's GL is a software renderer (Mesa's llvmpipe under Xvfb or in a virtual
// machine), WebKit's GPU painting runs on the CPU through GL, far slower than painting on the
// CPU directly: the main page's first frame took 2 to 3 s against 0.2 s. WebKit reads that
// choice from the environment once per process, so it is made before the web context exists,
// and a choice the user made stays.
#include <gdk/gdk.h>

namespace pictavo::shell::gtk {

// Whether the display's GL is a software renderer (Mesa says so of its device).
bool gl_renders_in_software(GdkDisplay* display);

// Before the first web view, with the answer above; the web processes inherit the choice.
void paint_pages_on_the_cpu_without_a_gpu(bool gl_in_software);

}  // namespace pictavo::shell::gtk
