#pragma once
// Two plain windows of the server's own over the area a new window is about to take. The
// picture shows the backdrop that window will show; the server paints it the moment it maps:
// neither the window manager nor the toolkit's first frame of a full-screen window (hundreds of
// milliseconds at 4K on a software-rendered display) stands between the user's key press and the
// frozen screen. Above it an input-only window takes pointer presses until the real window's
// page can, so that none reaches the live windows beneath a screen that looks frozen, and keeps
// them for that page; then they pass through it to the real window. Taking the input-only window
// away shows nothing new, so the real window need not draw itself again for it.
#include <X11/Xlib.h>
#include <gdk/gdk.h>

#include <functional>
#include <memory>
#include <vector>

namespace pictavo::shell::gtk {

// A press or release of a pointer button on the cover, relative to its top-left corner.
struct CoverPress {
  bool down = true;
  int x = 0;
  int y = 0;
  unsigned button = 1;
};

class BackdropCover {
 public:
  // Maps the cover at (x, y), `width` x `height` screen pixels, painted with `pixmap` (of the
  // root window's depth); `pressed` runs at each press or release it takes. Null when the
  // server refuses it.
  static std::unique_ptr<BackdropCover> show(Display* display, Pixmap pixmap, int x, int y, unsigned width,
                                             unsigned height, std::function<void()> pressed);
  BackdropCover(const BackdropCover&) = delete;
  BackdropCover& operator=(const BackdropCover&) = delete;
  ~BackdropCover();

  // The presses and releases taken so far, oldest first, those the server has sent but this
  // program has not read yet included; they are the caller's from now on.
  std::vector<CoverPress> take_presses();

  // From now on the pointer reaches what lies beneath. Presses the server sent before it
  // heard this still come to the cover, and so does the release of a press still held: take
  // them with take_presses().
  void let_input_through();
  bool lets_input_through() const { return through_; }

  // Once the real window shows the backdrop itself.
  void take_picture_away();

  // Where the cover lies, in screen pixels.
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  BackdropCover(Display* display, Window picture, Window catcher, int x, int y, std::function<void()> pressed);
  static GdkFilterReturn keep_press(GdkXEvent* event, GdkEvent*, gpointer data);
  void keep(const XEvent& event);
  // Keeps what the server has sent `window` and this program has not read yet.
  void keep_queued(Window window);

  Display* display_;
  Window picture_;
  Window window_;  // the input-only one
  int x_;
  int y_;
  std::vector<CoverPress> presses_;
  std::function<void()> pressed_;
  bool through_ = false;
};

}  // namespace pictavo::shell::gtk
