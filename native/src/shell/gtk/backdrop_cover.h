#pragma once
// A plain window of the server's own, over the area a new window is about to take, showing the
// backdrop that window will show. The server paints it the moment it maps: neither the window
// manager nor the toolkit's first frame of a full-screen window (hundreds of milliseconds at 4K
// on a software-rendered display) stands between the user's key press and the frozen screen.
// It takes pointer presses until the real window is there, so that none reaches the live
// windows beneath a screen that looks frozen; then they pass through it to the real window.
#include <X11/Xlib.h>

#include <memory>

namespace pictavo::shell::gtk {

class BackdropCover {
 public:
  // Maps the cover at (x, y), `width` x `height` screen pixels, painted with `pixmap` (of the
  // root window's depth). Null when the server refuses it.
  static std::unique_ptr<BackdropCover> show(Display* display, Pixmap pixmap, int x, int y, unsigned width,
                                             unsigned height);
  BackdropCover(const BackdropCover&) = delete;
  BackdropCover& operator=(const BackdropCover&) = delete;
  ~BackdropCover();

  // From now on the pointer reaches what lies beneath.
  void let_input_through();

 private:
  BackdropCover(Display* display, Window window) : display_(display), window_(window) {}
  Display* display_;
  Window window_;
};

}  // namespace pictavo::shell::gtk
