#pragma once
// One web view kept ready for the next window: made in the running web process, with a
// placeholder document already loaded, so that a new window adopts it and only navigates to its
// page, without a process start or a first page set-up on the way to its first paint.
// Every view after the first is related to one hidden anchor view, so all the pages of one set
// of spares share one web process that never winds down between windows: a view related to a
// window's view that is closing could land in a process on its way out. The anchor is made once
// the first page has loaded, related to that page's view, and lives until the set is let go.
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/gtk/spare_warm_up.h"

namespace pictavo::shell::gtk {

class GtkShellApp;

class SpareView {
 public:
  // `warm_up_page`: a page whose first frame each ready view draws off screen before it counts
  // as ready (see SpareWarmUp), or null for none.
  explicit SpareView(const char* warm_up_page = nullptr) : warm_up_page_(warm_up_page) {}
  ~SpareView();
  SpareView(const SpareView&) = delete;
  SpareView& operator=(const SpareView&) = delete;

  // Main thread. The ready view, or a new one when none is ready; the caller owns the
  // reference. A new spare is made a little later, off the critical path of the window that
  // took this one.
  WebKitWebView* take(GtkShellApp& app);

  // Main thread. A ready view now, unless one is ready or on its way.
  void refill(GtkShellApp& app);

  // Main thread. Lets the spare and the anchor go: once no window shows a page of their web
  // process any more, the process ends, and with it whatever its pages left behind. The next
  // view starts a new process.
  void let_go();

 private:
  void wait_for_load(GtkShellApp& app, WebKitWebView* view);
  void refill_later(GtkShellApp& app);
  WebKitWebView* anchor(GtkShellApp& app);
  void forget_first();

  const char* warm_up_page_;
  WebKitWebView* view_ = nullptr;         // owned
  std::unique_ptr<SpareWarmUp> warm_up_;  // while view_ draws its first frame; not ready yet
  WebKitWebView* anchor_ = nullptr;       // owned, never shown
  WebKitWebView* first_ = nullptr;        // the first window's view until the anchor joins it; weak
  guint pending_ = 0;
  bool waiting_ = false;
};

}  // namespace pictavo::shell::gtk
