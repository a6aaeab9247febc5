#include "shell/gtk/backdrop/backdrop_cover.h"

#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <initializer_list>

namespace pictavo::shell::gtk {

namespace {

// The events the cover keeps for the page, and those it stops from reaching the root.
constexpr long kKept = ButtonPressMask | ButtonReleaseMask;
constexpr long kStopped = kKept | PointerMotionMask | ButtonMotionMask;

// Destroys what was made when the server refused any of it.
void destroy_all(Display* display, std::initializer_list<Window> windows) {
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
  gdk_x11_display_error_trap_push(gdk);
  for (Window window : windows) {
    if (window != 0) XDestroyWindow(display, window);
  }
  XFlush(display);
  gdk_x11_display_error_trap_pop_ignored(gdk);
}

}  // namespace

std::unique_ptr<BackdropCover> BackdropCover::show(Display* display, Pixmap pixmap, int x, int y, unsigned width,
                                                   unsigned height, std::function<void()> pressed) {
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
  if (gdk == nullptr || pixmap == 0 || width == 0 || height == 0) return nullptr;
  // A press on either is nobody's: passed on to the root it could open the window manager's
  // menu. Both keep theirs, for the page.
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = pixmap;
  attributes.override_redirect = True;
  attributes.backing_store = NotUseful;
  attributes.do_not_propagate_mask = kStopped;
  attributes.event_mask = kKept;
  gdk_x11_display_error_trap_push(gdk);
  Window picture = XCreateWindow(
      display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
      CWBackPixmap | CWOverrideRedirect | CWBackingStore | CWDontPropagate | CWEventMask, &attributes);
  XSetWindowAttributes catching{};
  catching.override_redirect = True;
  catching.do_not_propagate_mask = kStopped;
  catching.event_mask = kKept;
  // Made last, it lies above the picture; mapped first, no press can reach the picture alone.
  Window catcher = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0, InputOnly,
                                 CopyFromParent, CWOverrideRedirect | CWDontPropagate | CWEventMask, &catching);
  XMapWindow(display, catcher);
  XMapWindow(display, picture);
  XFlush(display);
  if (gdk_x11_display_error_trap_pop(gdk) != 0) {
    destroy_all(display, {catcher, picture});
    return nullptr;
  }
  return std::unique_ptr<BackdropCover>(new BackdropCover(display, picture, catcher, x, y, std::move(pressed)));
}

BackdropCover::BackdropCover(Display* display, Window picture, Window catcher, int x, int y,
                             std::function<void()> pressed)
    : display_(display), picture_(picture), window_(catcher), x_(x), y_(y), pressed_(std::move(pressed)) {
  gdk_window_add_filter(nullptr, keep_press, this);
}

void BackdropCover::take_picture_away() {
  if (picture_ == 0) return;
  keep_queued(picture_);
  destroy_all(display_, {picture_});
  picture_ = 0;
}

void BackdropCover::keep(const XEvent& event) {
  const XButtonEvent& button = event.xbutton;
  presses_.push_back({event.type == ButtonPress, button.x_root - x_, button.y_root - y_, button.button});
}

GdkFilterReturn BackdropCover::keep_press(GdkXEvent* event, GdkEvent*, gpointer data) {
  auto& cover = *static_cast<BackdropCover*>(data);
  const auto* x_event = static_cast<const XEvent*>(event);
  if (x_event->xany.window != cover.window_ && (cover.picture_ == 0 || x_event->xany.window != cover.picture_)) {
    return GDK_FILTER_CONTINUE;
  }
  if (x_event->type == ButtonPress || x_event->type == ButtonRelease) {
    cover.keep(*x_event);
    // A copy: what it runs may take the cover away.
    if (std::function<void()> pressed = cover.pressed_) pressed();
  }
  return GDK_FILTER_REMOVE;
}

void BackdropCover::keep_queued(Window window) {
  // Whatever the server has sent is in the queue after a round trip.
  XSync(display_, False);
  XEvent event;
  while (XCheckWindowEvent(display_, window, kKept, &event)) keep(event);
}

std::vector<CoverPress> BackdropCover::take_presses() {
  if (picture_ != 0) keep_queued(picture_);
  keep_queued(window_);
  std::vector<CoverPress> taken = std::move(presses_);
  presses_.clear();
  return taken;
}

BackdropCover::~BackdropCover() {
  gdk_window_remove_filter(nullptr, keep_press, this);
  destroy_all(display_, {window_, picture_});
}

void BackdropCover::let_input_through() {
  through_ = true;
  int event_base = 0, error_base = 0;
  if (!XShapeQueryExtension(display_, &event_base, &error_base)) return;
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display_);
  gdk_x11_display_error_trap_push(gdk);
  // An empty input region: the window still shows, but is no target for the pointer.
  XShapeCombineRectangles(display_, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  XFlush(display_);
  gdk_x11_display_error_trap_pop_ignored(gdk);
}

}  // namespace pictavo::shell::gtk
