#include "shell/gtk/spare_view.h"

#include "shell/gtk/gtk_shell_app.h"
#include "shell/gtk/page_bridge.h"
#include "shell/gtk/spare_placeholder.h"

namespace pictavo::shell::gtk {
namespace {

// After the page of the window that took the spare has loaded, so that making the next one
// never competes with that page's first paint.
constexpr guint kRefillDelayMs = 1000;

constexpr const char* kPlaceholder = "<!doctype html><title></title>";

}  // namespace

SpareView::~SpareView() { forget_first(); }

void SpareView::forget_first() {
  if (first_) g_object_remove_weak_pointer(G_OBJECT(first_), reinterpret_cast<gpointer*>(&first_));
  first_ = nullptr;
}

void SpareView::let_go() {
  if (pending_ != 0) g_source_remove(pending_);
  pending_ = 0;
  forget_first();
  warm_up_.reset();
  for (WebKitWebView** view : {&view_, &anchor_}) {
    if (*view) g_object_unref(*view);
    *view = nullptr;
  }
}

WebKitWebView* SpareView::take(GtkShellApp& app) {
  // A view still drawing its warm-up is no ready view: the window gets one of its own, and the
  // warm one waits for the next window.
  WebKitWebView* view = warm_up_ ? nullptr : view_;
  if (view) view_ = nullptr;
  if (!view) {
    // The first window's view starts the web process on its own; the anchor joins it later.
    view = create_page_view(app, anchor_);
    g_object_ref_sink(view);
    if (!anchor_ && !first_) {
      first_ = view;
      g_object_add_weak_pointer(G_OBJECT(first_), reinterpret_cast<gpointer*>(&first_));
    }
  }
  wait_for_load(app, view);
  return view;
}

void SpareView::wait_for_load(GtkShellApp& app, WebKitWebView* view) {
  if (waiting_ || pending_ != 0) return;
  struct Wait {
    SpareView* spare;
    GtkShellApp* app;
  };
  waiting_ = true;
  // Once per taken view: the handler disconnects itself at the end of its first load.
  g_signal_connect_data(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView* loaded, WebKitLoadEvent event, gpointer data) {
        // A placeholder still loading as the view was taken ends before the page's load.
        if (event != WEBKIT_LOAD_FINISHED || shows_spare_placeholder(loaded)) return;
        auto* wait = static_cast<Wait*>(data);
        SpareView* spare = wait->spare;
        GtkShellApp* owner = wait->app;
        g_signal_handlers_disconnect_by_data(loaded, data);  // frees `wait`
        spare->refill_later(*owner);
      }),
      new Wait{this, &app},
      [](gpointer data, GClosure*) {
        // Also when the view goes before its load ends: the next taken view is waited for.
        auto* wait = static_cast<Wait*>(data);
        wait->spare->waiting_ = false;
        delete wait;
      },
      GConnectFlags{});
}

void SpareView::refill_later(GtkShellApp& app) {
  if (pending_ != 0 || view_) return;
  struct Refill {
    SpareView* spare;
    GtkShellApp* app;
  };
  pending_ = g_timeout_add_full(
      G_PRIORITY_LOW, kRefillDelayMs,
      [](gpointer data) -> gboolean {
        auto* refill = static_cast<Refill*>(data);
        refill->spare->pending_ = 0;
        refill->spare->refill(*refill->app);
        return G_SOURCE_REMOVE;
      },
      new Refill{this, &app}, [](gpointer data) { delete static_cast<Refill*>(data); });
}

void SpareView::refill(GtkShellApp& app) {
  if (view_) return;
  view_ = create_page_view(app, anchor(app));
  g_object_ref_sink(view_);
  if (!warm_up_page_) {
    webkit_web_view_load_html(view_, kPlaceholder, kSparePageUri);
    return;
  }
  warm_up_ = std::make_unique<SpareWarmUp>(view_, warm_up_page_, [this] { warm_up_.reset(); });
}

WebKitWebView* SpareView::anchor(GtkShellApp& app) {
  if (!anchor_) {
    // Made after the first page has loaded, never beside it in a process still starting.
    anchor_ = create_page_view(app, first_);
    forget_first();
    g_object_ref_sink(anchor_);
    // A loaded document keeps its web process running.
    webkit_web_view_load_html(anchor_, kPlaceholder, kSparePageUri);
  }
  return anchor_;
}

}  // namespace pictavo::shell::gtk
