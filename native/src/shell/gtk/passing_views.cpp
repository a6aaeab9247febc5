#include "shell/gtk/passing_views.h"

#include "shell/gtk/gtk_shell_app.h"
#include "shell/gtk/upload_pool.h"

namespace pictavo::shell::gtk {

PassingViews::~PassingViews() {
  if (renewal_ != 0) g_source_remove(renewal_);
}

WebKitWebView* PassingViews::take() {
  if (renewal_ != 0) g_source_remove(renewal_);
  renewal_ = 0;
  ++open_;
  WebKitWebView* view = spare_.take(app_);
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), this);
  return view;
}

void PassingViews::on_view_destroyed(WebKitWebView* view, gpointer data) {
  auto* self = static_cast<PassingViews*>(data);
  // Once per view, however often its widget is told to go.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_view_destroyed), data);
  if (--self->open_ > 0 || self->renewal_ != 0) return;
  self->renewal_ = g_timeout_add_full(
      G_PRIORITY_LOW, static_cast<guint>(self->settle_.count()),
      [](gpointer views) -> gboolean {
        auto* owner = static_cast<PassingViews*>(views);
        owner->renewal_ = 0;
        owner->renew();
        return G_SOURCE_REMOVE;
      },
      self, nullptr);
}

void PassingViews::prepare() {
  spare_.refill(app_);
  if (open_ == 0) let_free_upload_pools_go(gdk_display_get_default());
}

void PassingViews::renew() {
  spare_.let_go();
  // The windows' own drawing went through the toolkit's upload pool, sized for the largest of
  // them; nothing of it is in use now.
  prepare();
}

}  // namespace pictavo::shell::gtk
