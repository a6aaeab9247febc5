#include "shell/gtk/backdrop/background_tile.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace pictavo::shell::gtk {

void replace_server_background_tile(Display* display) {
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
  if (gdk == nullptr) return;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const int depth = DefaultDepth(display, screen);
  gdk_x11_display_error_trap_push(gdk);
  Pixmap pixel = XCreatePixmap(display, root, 1, 1, static_cast<unsigned>(depth));
  // The pixel as the screen shows it, other windows included: the one-pixel window changes
  // nothing on screen for the moment it is there.
  XGCValues values{};
  values.subwindow_mode = IncludeInferiors;
  GC gc = XCreateGC(display, pixel, GCSubwindowMode, &values);
  XCopyArea(display, root, pixel, gc, 0, 0, 1, 1, 0, 0);
  XFreeGC(display, gc);
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = pixel;
  attributes.override_redirect = True;
  Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixmap | CWOverrideRedirect, &attributes);
  // The server paints a window's background as it maps it, within the request.
  XMapRaised(display, window);
  XDestroyWindow(display, window);
  XFreePixmap(display, pixel);
  XFlush(display);
  gdk_x11_display_error_trap_pop_ignored(gdk);
}

}  // namespace pictavo::shell::gtk
