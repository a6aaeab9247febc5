#pragma once
// A spare view's first frame, drawn before any window needs it: the view loads a document with
// a page's styles and markup (never its scripts) in an off-screen window a quarter of the screen,
// so that its web process sets up its compositor, compiles its shaders, loads the page's fonts
// and parses its styles while it waits, not on the way to the page's first frame. The document
// ends by clearing itself on a clear background, so the last frame the view holds shows nothing.
#include <webkit2/webkit2.h>

#include <functional>

namespace pictavo::shell::gtk {

class SpareWarmUp {
 public:
  // Main thread. Loads the warm-up document of `page` (a page's address relative to the pages'
  // origin) into `view`, which must hold no document yet and stay alive until `done` has run
  // or this object has gone; `done` runs once, when the view is out of the off-screen window
  // with its background back to the default.
  SpareWarmUp(WebKitWebView* view, const char* page, std::function<void()> done);
  ~SpareWarmUp();
  SpareWarmUp(const SpareWarmUp&) = delete;
  SpareWarmUp& operator=(const SpareWarmUp&) = delete;

 private:
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer data);
  static gboolean on_deadline(gpointer data);
  void finish();
  void leave_window();

  WebKitWebView* view_;  // weak: the spare owns it
  GtkWidget* window_ = nullptr;
  std::function<void()> done_;
  guint deadline_ = 0;
};

}  // namespace pictavo::shell::gtk
