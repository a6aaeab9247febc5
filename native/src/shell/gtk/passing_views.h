#pragma once
// The web process of the windows that come and go with a task (a capture's overlay and
// preview): their own, apart from the program's lasting pages, and ended a little after the last
// of them has closed. A closed page's decoded frame, canvases, layer tiles and image caches stay
// in its web process until a collection the idle process may never run; ending the process
// gives all of it back at once. A fresh process with a ready view then waits for the next one.
#include <webkit2/webkit2.h>

#include <chrono>

#include "shell/gtk/spare_view.h"

namespace pictavo::shell::gtk {

class GtkShellApp;

class PassingViews {
 public:
  // `settle`: how long no passing window must be open before the process goes; a window that
  // opens as the one before it closes (the preview after its overlay) keeps it.
  // `warm_up_page`: the page whose first frame each fresh process draws off screen while it
  // waits (see SpareWarmUp).
  PassingViews(GtkShellApp& app, std::chrono::milliseconds settle, const char* warm_up_page)
      : app_(app), settle_(settle), spare_(warm_up_page) {}
  ~PassingViews();
  PassingViews(const PassingViews&) = delete;
  PassingViews& operator=(const PassingViews&) = delete;

  // Main thread. A view for a window that opens (the caller owns the reference); it counts as
  // open until it is destroyed.
  WebKitWebView* take();

  // Main thread. A fresh process with a ready view, unless one is there; with no passing
  // window open, also what the toolkit's drawing no longer uses (at start, what the first
  // paints took).
  void prepare();

 private:
  static void on_view_destroyed(WebKitWebView* view, gpointer data);
  void renew();

  GtkShellApp& app_;
  std::chrono::milliseconds settle_;
  SpareView spare_;
  int open_ = 0;
  guint renewal_ = 0;
};

}  // namespace pictavo::shell::gtk
