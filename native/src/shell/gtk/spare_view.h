#pragma once
// One web view kept ready for the next window: made in the running web process, with a
// placeholder document already loaded, so that a new window adopts it and only navigates to its
// page, without a process start or a first page set-up on the way to its first paint.
// Every view after the first is related to one hidden anchor view that lives as long as the
// program, so all pages share one web process that never winds down between windows: a view
// related to a window's view that is closing could land in a process on its way out. The anchor
// is made once the first page has loaded, related to that page's view.
// With a prepared page configured, the spare holds that page itself, loaded and waiting to be
// started: a window that shows it is spared the load as well. Each prepared page serves one
// window only, so nothing of an earlier window's use of it can show in the next.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace pictavo::shell::gtk {

class GtkShellApp;

struct TakenView {
  WebKitWebView* view = nullptr;  // the caller owns the reference
  bool prepared = false;          // holds the asked page, loaded: start it, do not load it
};

class SpareView {
 public:
  SpareView() = default;
  ~SpareView();
  SpareView(const SpareView&) = delete;
  SpareView& operator=(const SpareView&) = delete;

  // Main thread. The ready view, or a new one when none is ready, for a window that shows
  // `page` (a page path with its query). A new spare is made a little later, off the critical
  // path of the window that took this one.
  TakenView take(GtkShellApp& app, std::string_view page);

 private:
  void wait_for_load(GtkShellApp& app, WebKitWebView* view);
  void refill_later(GtkShellApp& app);
  void refill(GtkShellApp& app);
  WebKitWebView* anchor(GtkShellApp& app);
  void follow_readiness();
  void forget_readiness();

  WebKitWebView* view_ = nullptr;    // owned
  WebKitWebView* anchor_ = nullptr;  // owned, never shown
  WebKitWebView* first_ = nullptr;   // the first window's view until the anchor joins it; weak
  std::string prepared_;             // the page view_ holds, when it holds one
  bool ready_ = false;               // view_ has finished loading it and its process lives
  gulong loaded_handler_ = 0;
  gulong ended_handler_ = 0;
  guint pending_ = 0;
  bool waiting_ = false;
};

// The page part of a window's page ("overlay.html?mode=region" -> "overlay.html").
std::string_view page_path(std::string_view page);

}  // namespace pictavo::shell::gtk
