/*
 * Maps an override-redirect X window over a given screen area, painted from a pixmap, and holds
 * back the button presses made on it. A GDK filter that sees every window's events catches the
 * cover's button events. It records each one relative to the cover's origin and removes it from
 * GDK's handling. Once let_input_through supplies a sink, the held presses go to it in one batch
 * and later ones go to it as they come, while an empty input region lets the pointer reach the
 * windows beneath. The destructor removes the filter before it destroys the window.
 */
#include "shell/gtk/backdrop_cover.h"

#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace pictavo::shell::gtk {

std::unique_ptr<BackdropCover> BackdropCover::show(Display* display, Pixmap pixmap, int x, int y, unsigned width,
                                                   unsigned height) {
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
  // An X display that GDK does not know, a null pixmap or an empty area gives no cover.
  if (gdk == nullptr || pixmap == 0 || width == 0 || height == 0) return nullptr;
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = pixmap;
  // Override-redirect keeps the window manager from placing or reparenting the window, so it maps
  // at (x, y) at once.
  attributes.override_redirect = True;
  attributes.backing_store = NotUseful;
  // A press on it is nobody's: passed on to the root it could open the window manager's menu.
  attributes.do_not_propagate_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask;
  attributes.event_mask = ButtonPressMask | ButtonReleaseMask;
  gdk_x11_display_error_trap_push(gdk);
  Window window = XCreateWindow(
      display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
      CWBackPixmap | CWOverrideRedirect | CWBackingStore | CWDontPropagate | CWEventMask, &attributes);
  XMapRaised(display, window);
  XFlush(display);
  // A nonzero pop means the server refused creation or mapping; any window id already returned is
  // destroyed under a trap whose errors are ignored.
  if (gdk_x11_display_error_trap_pop(gdk) != 0) {
    gdk_x11_display_error_trap_push(gdk);
    if (window != 0) XDestroyWindow(display, window);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return nullptr;
  }
  return std::unique_ptr<BackdropCover>(new BackdropCover(display, window, x, y));
}

BackdropCover::BackdropCover(Display* display, Window window, int x, int y)
    : display_(display), window_(window), x_(x), y_(y) {
  // A null window means the filter sees every event, and it holds `this`, so the destructor must
  // remove it before the object goes.
  gdk_window_add_filter(nullptr, keep_press, this);
}

GdkFilterReturn BackdropCover::keep_press(GdkXEvent* event, GdkEvent*, gpointer data) {
  auto& cover = *static_cast<BackdropCover*>(data);
  const auto* x_event = static_cast<const XEvent*>(event);
  if (x_event->xany.window != cover.window_) return GDK_FILTER_CONTINUE;
  if (x_event->type == ButtonPress || x_event->type == ButtonRelease) {
    const XButtonEvent& button = x_event->xbutton;
    cover.presses_.push_back(
        {x_event->type == ButtonPress, button.x_root - cover.x_, button.y_root - cover.y_, button.button});
    if (cover.sink_) {
      std::vector<CoverPress> presses = std::move(cover.presses_);
      cover.presses_.clear();
      cover.sink_(presses);
    }
  }
  // Every event on the cover is kept from GDK, which has no window of its own for it.
  return GDK_FILTER_REMOVE;
}

BackdropCover::~BackdropCover() {
  gdk_window_remove_filter(nullptr, keep_press, this);
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display_);
  gdk_x11_display_error_trap_push(gdk);
  XDestroyWindow(display_, window_);
  XFlush(display_);
  gdk_x11_display_error_trap_pop_ignored(gdk);
}

void BackdropCover::let_input_through(PressSink sink) {
  sink_ = std::move(sink);
  // Presses held before a sink existed reach it first, in the order they came.
  if (!presses_.empty()) {
    std::vector<CoverPress> presses = std::move(presses_);
    presses_.clear();
    sink_(presses);
  }
  int event_base = 0, error_base = 0;
  // Without the shape extension the cover keeps taking the pointer, but its presses still reach
  // the sink through the filter.
  if (!XShapeQueryExtension(display_, &event_base, &error_base)) return;
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display_);
  gdk_x11_display_error_trap_push(gdk);
  // An empty input region: the window still shows, but is no target for the pointer.
  XShapeCombineRectangles(display_, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  XFlush(display_);
  gdk_x11_display_error_trap_pop_ignored(gdk);
}

}  // namespace pictavo::shell::gtk
