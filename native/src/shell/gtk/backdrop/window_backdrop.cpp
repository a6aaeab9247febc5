#include "shell/gtk/backdrop/window_backdrop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/glib/glib_owners.h"
#include "shell/gtk/backdrop/backdrop_cover.h"
#include "shell/gtk/backdrop/background_tile.h"
#include "shell/gtk/backdrop/server_attachment.h"
#include "shell/gtk/spare_placeholder.h"
#include "shell/protocol/early_input.h"

namespace pictavo::shell::gtk {
namespace {

constexpr const char* kLayerKey = "pictavo-backdrop-layer";
// A cover whose window never paints (a stuck toolkit) still goes.
constexpr guint kCoverAtMostMs = 5000;

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

bool hand_presses_to_page(WebKitWebView* page, int scale, const std::vector<CoverPress>& presses, GCancellable* cancel,
                          GAsyncReadyCallback done, gpointer data);

// The image kept by the server as a pixmap over the shared pixels when the display allows it:
// then neither the window's background nor the layer's frames send the image over the
// connection. Otherwise the layer sends it once into a surface of the server's and copies from
// that. Both live as long as the window: the page's frames may come late, and whatever it has
// not drawn yet must still show the image.
struct Layer {
  std::unique_ptr<BackdropPixels> pixels;
  GtkWidget* owner = nullptr;
  WebKitWebView* page = nullptr;  // the window's, laid over the layer
  Display* display = nullptr;
  Window window = 0;
  Pixmap pixmap = 0;
  SurfacePtr source;
  // Its picture until the window has painted itself in place; its input until the page says
  // its content is on show, handing the presses it took to the page, in order, once it has
  // loaded.
  std::unique_ptr<BackdropCover> cover;
  bool painted = false;  // the window has painted itself since it mapped
  bool page_loaded = false;
  bool page_shown = false;  // the page's content is on show in its frames
  bool asked_if_shown = false;
  bool handing = false;           // presses on their way to the page: the next wait for them
  GCancellable* calls = nullptr;  // the page calls under way, cancelled with the layer
  // The server has mapped the window: only then does a press go to it once the cover lets it
  // through. The toolkit's own mapped flag is set when it asks, and a window manager may take
  // a while to carry that out.
  bool shown = false;
  gulong configured_handler = 0;
  gulong loaded_handler = 0;
  gulong failed_handler = 0;
  gulong mapped_handler = 0;
  gulong unmapped_handler = 0;
  gulong painted_handler = 0;
  GdkFrameClock* clock = nullptr;
  guint at_most = 0;

  ~Layer() {
    release();
    if (calls != nullptr) g_object_unref(calls);
  }

  void remove_cover() {
    // However the cover goes, what it took goes to the window's own page, if that has loaded;
    // a page yet to load is not the one the presses were made for.
    if (cover && page_loaded && page) {
      std::vector<CoverPress> left = cover->take_presses();
      hand_presses_to_page(page, gtk_widget_get_scale_factor(owner), left, nullptr, nullptr, nullptr);
    }
    cover.reset();
    for (gulong* handler : {&mapped_handler, &unmapped_handler, &configured_handler}) {
      if (*handler != 0) g_signal_handler_disconnect(owner, *handler);
      *handler = 0;
    }
    if (painted_handler != 0) g_signal_handler_disconnect(clock, painted_handler);
    painted_handler = 0;
    if (clock != nullptr) g_object_unref(clock);
    clock = nullptr;
    if (at_most != 0) g_source_remove(at_most);
    at_most = 0;
  }

  // The pixels' memory serves the next backdrop: the window, if it is still there, must not
  // show it as its background any more, and the server must have done with it, before then.
  // The server's attachment of the segment stays with the segment, for the next backdrop.
  void release() {
    if (calls != nullptr) g_cancellable_cancel(calls);
    page_loaded = false;  // the page goes with the window: nothing is handed to it now
    remove_cover();
    for (gulong* handler : {&loaded_handler, &failed_handler}) {
      if (*handler != 0 && page) g_signal_handler_disconnect(page, *handler);
      *handler = 0;
    }
    page = nullptr;
    // The toolkit's background pattern holds the surface, and the surface's server picture
    // holds the pixmap, and with it the segment: finishing it frees the picture now.
    if (source) cairo_surface_finish(source.get());
    source.reset();
    if (display != nullptr) {
      GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
      gdk_x11_display_error_trap_push(gdk);
      XSetWindowBackgroundPixmap(display, window, None);
      if (pixmap != 0) {
        XFreePixmap(display, pixmap);
        // Else the server's own painting keeps it, and the segment under it, alive.
        replace_server_background_tile(display);
      }
      XSync(display, False);
      gdk_x11_display_error_trap_pop_ignored(gdk);
      display = nullptr;
    }
    pixels.reset();
  }
};

bool server_order(Display* display, Visual* visual, int depth) {
  return visual != nullptr && depth == 24 && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 &&
         visual->blue_mask == 0xff && ImageByteOrder(display) == LSBFirst;
}

void share_with_server(GtkWidget* window, gpointer data) {
  auto& layer = *static_cast<Layer*>(data);
  GdkWindow* native = gtk_widget_get_window(window);
  if (native == nullptr || !GDK_IS_X11_WINDOW(native) || layer.display != nullptr) return;
  Display* display = GDK_WINDOW_XDISPLAY(native);
  GdkVisual* gdk_visual = gdk_window_get_visual(native);
  Visual* visual = gdk_x11_visual_get_xvisual(gdk_visual);
  int depth = gdk_visual_get_depth(gdk_visual);
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!server_order(display, visual, depth) || !XShmQueryVersion(display, &major, &minor, &pixmaps) || !pixmaps ||
      XShmPixmapFormat(display) != ZPixmap) {
    return;
  }
  const BackdropPixels& pixels = *layer.pixels;
  x11::ServerAttachment* server = attached_segment(display, pixels.segment());
  // A server on another machine cannot map our memory.
  if (server == nullptr) return;
  XShmSegmentInfo segment{server->id(), pixels.segment_id(), reinterpret_cast<char*>(pixels.data()), False};
  GdkDisplay* gdk = gtk_widget_get_display(window);
  gdk_x11_display_error_trap_push(gdk);
  Pixmap pixmap = XShmCreatePixmap(display, GDK_WINDOW_XID(native), segment.shmaddr, &segment,
                                   static_cast<unsigned>(pixels.width()), static_cast<unsigned>(pixels.height()),
                                   static_cast<unsigned>(depth));
  if (gdk_x11_display_error_trap_pop(gdk) != 0) {
    gdk_x11_display_error_trap_push(gdk);
    if (pixmap != 0) XFreePixmap(display, pixmap);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return;
  }
  layer.display = display;
  layer.window = GDK_WINDOW_XID(native);
  layer.pixmap = pixmap;
  layer.source.reset(cairo_xlib_surface_create(display, pixmap, visual, pixels.width(), pixels.height()));
  // Through the toolkit, which puts a window's background back after its own changes to it.
  cairo_pattern_t* background = cairo_pattern_create_for_surface(layer.source.get());
  // Only a repeating pattern of a pixmap of the window's own visual becomes the window's
  // background in the server; anything else is painted black by it.
  cairo_pattern_set_extend(background, CAIRO_EXTEND_REPEAT);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_pattern(native, background);
  G_GNUC_END_IGNORE_DEPRECATIONS
  cairo_pattern_destroy(background);
}

// As the window's destruction begins, before anyone hears that it is gone and may make the
// next backdrop.
void release_with_window(GtkWidget*, gpointer data) { static_cast<Layer*>(data)->release(); }

void remove_cover(gpointer data) { static_cast<Layer*>(data)->remove_cover(); }

void settle(Layer& layer);

// Presses made on the cover were meant for the page beneath it: they reach it as the pointer
// events they would have been, at the same place, in the order they were made. `done` runs
// once the page has dispatched them (false: there was nothing to send).
bool hand_presses_to_page(WebKitWebView* page, int scale, const std::vector<CoverPress>& presses, GCancellable* cancel,
                          GAsyncReadyCallback done, gpointer data) {
  std::vector<EarlyEvent> events;
  for (const CoverPress& press : presses) {
    if (press.button < 1 || press.button > 3) continue;  // 4 and up are the wheel's
    // X numbers the buttons left, middle, right; the page left, middle, right as 0, 1, 2.
    events.emplace_back(
        EarlyPress{press.down, press.x / double(scale), press.y / double(scale), static_cast<int>(press.button) - 1});
  }
  std::string script = early_input_script(events);
  if (script.empty()) return false;
  webkit_web_view_evaluate_javascript(page, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      cancel, done, data);
  return done != nullptr;
}

// A page call ended: nothing of the layer is touched once it was cancelled with it.
bool call_ended(GObject* view, GAsyncResult* result) {
  GError* failure = nullptr;
  glib::GObjectPtr<JSCValue> value{webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &failure)};
  glib::GErrorPtr error{failure};
  return !(error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED));
}

void on_presses_handed(GObject* view, GAsyncResult* result, gpointer data) {
  if (!call_ended(view, result)) return;
  auto& layer = *static_cast<Layer*>(data);
  layer.handing = false;
  settle(layer);
}

void on_page_shown(GObject* view, GAsyncResult* result, gpointer data) {
  if (!call_ended(view, result)) return;
  // A page that could not be asked (its process gone, say) is not waited for any longer.
  auto& layer = *static_cast<Layer*>(data);
  layer.page_shown = true;
  settle(layer);
}

// The page marks its root "data-tool-shown" once a frame with its content has been shown.
void ask_when_page_shown(Layer& layer) {
  if (layer.asked_if_shown) return;
  layer.asked_if_shown = true;
  static constexpr const char* kShown =
      "const root = document.documentElement;\n"
      "await new Promise((shown) => {\n"
      "  if (root.hasAttribute('data-tool-shown')) return shown();\n"
      "  new MutationObserver((_, watch) => {\n"
      "    if (!root.hasAttribute('data-tool-shown')) return;\n"
      "    watch.disconnect();\n"
      "    shown();\n"
      "  }).observe(root, {attributes: true});\n"
      "});\n"
      "return true;";
  webkit_web_view_call_async_javascript_function(layer.page, kShown, -1, nullptr, nullptr, nullptr, layer.calls,
                                                 on_page_shown, &layer);
}

void on_painted(GdkFrameClock*, gpointer data) {
  auto& layer = *static_cast<Layer*>(data);
  layer.painted = true;
  settle(layer);
}

gboolean on_cover_overdue(gpointer data) {
  auto& layer = *static_cast<Layer*>(data);
  layer.at_most = 0;  // this source ends as it returns
  layer.remove_cover();
  return G_SOURCE_REMOVE;
}

// The window is mapped and lies over the whole cover: a window manager may map it first and
// only then give it its place and size, and a press beside it would be nobody's.
bool window_in_place(Layer& layer) {
  GdkWindow* native = gtk_widget_get_window(layer.owner);
  if (!layer.shown || !layer.cover || native == nullptr) return false;
  int x = 0, y = 0;
  gdk_window_get_origin(native, &x, &y);
  const int scale = gdk_window_get_scale_factor(native);
  const int right = (x + gdk_window_get_width(native)) * scale;
  const int bottom = (y + gdk_window_get_height(native)) * scale;
  const BackdropCover& cover = *layer.cover;
  return x * scale <= cover.x() && y * scale <= cover.y() &&
         right >= cover.x() + static_cast<int>(layer.pixels->width()) &&
         bottom >= cover.y() + static_cast<int>(layer.pixels->height());
}

// Once the window has painted itself in place, it shows the backdrop and the cover's picture
// goes. Once the page has loaded, the presses the cover took go to it, a batch at a time, each
// once the one before has been dispatched; once the page says its content is on show, the
// pointer goes through to the window, the presses still on their way follow, and the cover goes.
void settle(Layer& layer) {
  if (!layer.cover || !window_in_place(layer)) return;
  if (layer.painted) layer.cover->take_picture_away();
  if (!layer.page_loaded || layer.handing) return;
  ask_when_page_shown(layer);
  const int scale = gtk_widget_get_scale_factor(layer.owner);
  if (layer.page_shown && !layer.cover->lets_input_through()) layer.cover->let_input_through();
  std::vector<CoverPress> presses = layer.cover->take_presses();
  layer.handing = hand_presses_to_page(layer.page, scale, presses, layer.calls, on_presses_handed, &layer);
  if (!layer.handing && layer.page_shown) layer.remove_cover();
}

// Until its page has loaded, a press on the window would be lost: the cover keeps taking them
// and hands them over then.
void on_page_loaded(Layer& layer) {
  if (layer.page_loaded) return;
  layer.page_loaded = true;
  settle(layer);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  // Presses handed to a placeholder still loading as the window took the view would be lost.
  if (event != WEBKIT_LOAD_FINISHED || shows_spare_placeholder(view)) return;
  on_page_loaded(*static_cast<Layer*>(data));
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  // Replaced by the next load: not the end of it.
  if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    auto& layer = *static_cast<Layer*>(data);
    layer.page_shown = true;  // its error page says nothing of a tool: nothing to wait for
    on_page_loaded(layer);
  }
  return FALSE;
}

// The window is there to take the pointer once its page is; the cover stays until the window
// has painted the page's content.
gboolean on_mapped(GtkWidget* window, GdkEvent*, gpointer data) {
  auto& layer = *static_cast<Layer*>(data);
  if (!layer.cover || layer.clock != nullptr) return FALSE;
  layer.shown = true;
  if (GdkFrameClock* clock = gtk_widget_get_frame_clock(window)) {
    layer.clock = GDK_FRAME_CLOCK(g_object_ref(clock));
    layer.painted_handler = g_signal_connect(clock, "after-paint", G_CALLBACK(on_painted), data);
    gtk_widget_queue_draw(window);
  }
  settle(layer);
  return FALSE;
}

gboolean on_configured(GtkWidget*, GdkEvent*, gpointer data) {
  settle(*static_cast<Layer*>(data));
  return FALSE;
}

void upload_once(Layer& layer, cairo_t* cr, int scale) {
  const BackdropPixels& pixels = *layer.pixels;
  SurfacePtr image(cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_RGB24, pixels.width(),
                                                       pixels.height(), pixels.stride()));
  cairo_surface_set_device_scale(image.get(), scale, scale);
  int width = static_cast<int>(std::ceil(pixels.width() / double(scale)));
  int height = static_cast<int>(std::ceil(pixels.height() / double(scale)));
  layer.source.reset(cairo_surface_create_similar(cairo_get_target(cr), CAIRO_CONTENT_COLOR, width, height));
  cairo_t* copy = cairo_create(layer.source.get());
  cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(copy, image.get(), 0, 0);
  cairo_paint(copy);
  cairo_destroy(copy);
}

gboolean draw_layer(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto& layer = *static_cast<Layer*>(data);
  if (!layer.pixels) return FALSE;  // the window is on its way out
  int scale = gtk_widget_get_scale_factor(widget);
  if (!layer.source) upload_once(layer, cr, scale);
  // One image pixel on one screen pixel whatever the display scale.
  cairo_surface_set_device_scale(layer.source.get(), scale, scale);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, layer.source.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  return TRUE;
}

}  // namespace

GtkWidget* lay_over_backdrop(GtkWidget* window, GtkWidget* view, std::unique_ptr<BackdropPixels> pixels) {
  GtkWidget* overlay = gtk_overlay_new();
  GtkWidget* area = gtk_drawing_area_new();
  auto* state = new Layer{};
  state->calls = g_cancellable_new();
  state->pixels = std::move(pixels);
  state->owner = window;
  if (WEBKIT_IS_WEB_VIEW(view)) {
    state->page = WEBKIT_WEB_VIEW(view);
    state->loaded_handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), state);
    state->failed_handler = g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), state);
  }
  g_object_set_data(G_OBJECT(window), kLayerKey, state);
  g_signal_connect_data(
      area, "draw", G_CALLBACK(draw_layer), state, [](gpointer data, GClosure*) { delete static_cast<Layer*>(data); },
      GConnectFlags{});
  // Once the window has its native window, whose background the image becomes.
  g_signal_connect_after(window, "realize", G_CALLBACK(share_with_server), state);
  g_signal_connect(window, "destroy", G_CALLBACK(release_with_window), state);
  // The layer goes with the window; this is for a window that would outlive it.
  g_signal_connect_object(
      area, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer owner) {
        g_object_set_data(G_OBJECT(owner), kLayerKey, nullptr);
        for (auto handler :
             {reinterpret_cast<gpointer>(share_with_server), reinterpret_cast<gpointer>(release_with_window)}) {
          g_signal_handlers_disconnect_matched(owner, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, handler, nullptr);
        }
      }),
      window, GConnectFlags{});
  gtk_container_add(GTK_CONTAINER(overlay), area);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), view);
  gtk_widget_show(area);
  gtk_widget_show(overlay);
  return overlay;
}

void cover_until_painted(GtkWidget* window, std::optional<PhysicalPosition> at) {
  auto* layer = static_cast<Layer*>(g_object_get_data(G_OBJECT(window), kLayerKey));
  if (layer == nullptr || layer->pixmap == 0 || layer->cover || gtk_widget_get_mapped(window)) return;
  int scale = gtk_widget_get_scale_factor(window);
  int x = 0, y = 0;
  if (at) {
    x = at->x;
    y = at->y;
  } else {
    gtk_window_get_position(GTK_WINDOW(window), &x, &y);
    x *= scale;
    y *= scale;
  }
  layer->cover = BackdropCover::show(layer->display, layer->pixmap, x, y, static_cast<unsigned>(layer->pixels->width()),
                                     static_cast<unsigned>(layer->pixels->height()), [layer] { settle(*layer); });
  if (!layer->cover) return;
  layer->mapped_handler = g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), layer);
  layer->configured_handler = g_signal_connect(window, "configure-event", G_CALLBACK(on_configured), layer);
  layer->unmapped_handler = g_signal_connect_swapped(window, "unmap", G_CALLBACK(remove_cover), layer);
  layer->at_most = g_timeout_add(kCoverAtMostMs, on_cover_overdue, layer);
}

void mark_page_over_backdrop(WebKitWebView* view) {
  static constexpr const char* kMark =
      "(() => {\n"
      "  const mark = () => document.documentElement.setAttribute('data-backdrop', '');\n"
      "  if (document.documentElement) mark();\n"
      "  else document.addEventListener('readystatechange', mark, {once: true});\n"
      "})();";
  WebKitUserScript* script = webkit_user_script_new(kMark, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
}

}  // namespace pictavo::shell::gtk
