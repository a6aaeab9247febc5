#include "shell/gtk/window_background.h"

#include <cstdio>

#include "base/glib/glib_owners.h"

namespace pictavo::shell::gtk {
namespace {

// The X server fills a window with its own background the moment it maps, before GTK has
// drawn anything; without one the window is black until the first frame.
void paint_native_background(GtkWidget* window, gpointer data) {
  GdkWindow* native = gtk_widget_get_window(window);
  if (!native) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(native, static_cast<const GdkRGBA*>(data));
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace

void set_window_background(GtkWidget* window, WebKitWebView* view, RgbColour colour) {
  GdkRGBA rgba{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &rgba);

  char css[96];
  std::snprintf(css, sizeof css, "window, webkitwebview { background-color: #%02x%02x%02x; }", colour.red, colour.green,
                colour.blue);
  glib::GObjectPtr<GtkCssProvider> provider{gtk_css_provider_new()};
  if (gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr)) {
    for (GtkWidget* widget : {window, GTK_WIDGET(view)}) {
      gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider.get()),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
  }

  auto* kept = g_new(GdkRGBA, 1);
  *kept = rgba;
  g_signal_connect_data(
      window, "realize", G_CALLBACK(paint_native_background), kept, [](gpointer data, GClosure*) { g_free(data); },
      G_CONNECT_AFTER);
}

}  // namespace pictavo::shell::gtk
