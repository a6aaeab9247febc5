#include "shell/gtk/upload_pool.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>

namespace pictavo::shell::gtk {
namespace {

// Above cairo's least size for a shared picture, far below any pool.
constexpr int kProbeSide = 64;

}  // namespace

void let_free_upload_pools_go(GdkDisplay* display) {
  if (!GDK_IS_X11_DISPLAY(display)) return;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  Screen* screen = DefaultScreenOfDisplay(x);
  // Pieces whose last drawing the server has not confirmed yet count as in use: confirm it all.
  XSync(x, False);
  cairo_surface_t* root = cairo_xlib_surface_create(x, RootWindowOfScreen(screen), DefaultVisualOfScreen(screen),
                                                    WidthOfScreen(screen), HeightOfScreen(screen));
  // Taking a piece settles the confirmed ones, giving it back drops the pools left empty.
  cairo_surface_t* probe = cairo_surface_create_similar_image(root, CAIRO_FORMAT_ARGB32, kProbeSide, kProbeSide);
  XSync(x, False);
  cairo_surface_destroy(probe);
  cairo_surface_destroy(root);
  XFlush(x);
}

}  // namespace pictavo::shell::gtk
