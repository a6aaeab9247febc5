#pragma once
// One web view kept ready for the next window: made in the running web process, with a
// placeholder document already loaded, so that a new window adopts it and only navigates to its
// page, without a process start or a first page set-up on the way to its first paint.
#include <webkit2/webkit2.h>

namespace pictavo::shell::gtk {

class GtkShellApp;

class SpareView {
 public:
  SpareView() = default;
  SpareView(const SpareView&) = delete;
  SpareView& operator=(const SpareView&) = delete;

  // Main thread. The ready view, or a new one when none is ready; the caller owns the
  // reference. A new spare is made a little later, off the critical path of the window that
  // took this one.
  WebKitWebView* take(GtkShellApp& app);

 private:
  void wait_for_load(GtkShellApp& app, WebKitWebView* view);
  void refill_later(GtkShellApp& app);
  void refill(GtkShellApp& app);
  void set_anchor(WebKitWebView* view);

  WebKitWebView* view_ = nullptr;    // owned
  WebKitWebView* anchor_ = nullptr;  // weak: a live view whose web process new views share
  guint pending_ = 0;
  bool waiting_ = false;
};

}  // namespace pictavo::shell::gtk
