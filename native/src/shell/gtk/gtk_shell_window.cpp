#include "shell/gtk/gtk_shell_window.h"

#include <gdk/gdkx.h>
// Xlib's Status macro would shadow ours.
#undef Status

#include <cmath>
#include <cstdio>
#include <exception>

#include "shell/gtk/edge_resize.h"
#include "shell/gtk/gtk_shell_app.h"
#include "shell/gtk/page_bridge.h"
#include "shell/gtk/page_schemes.h"
#include "shell/gtk/screen_monitors.h"
#include "shell/gtk/window_backdrop.h"
#include "shell/gtk/window_background.h"

namespace pictavo::shell::gtk {
namespace {

int to_logical(double physical, int scale) { return static_cast<int>(std::ceil(physical / scale)); }

GdkPixbuf* pixbuf_of(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 || image.pixels.size() != std::size_t{image.width} * image.height * 4)
    return nullptr;
  auto* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
  auto* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                           static_cast<int>(image.height), static_cast<int>(image.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

Error gone_error() { return make_error("The window has been closed"); }

}  // namespace

GtkShellWindow::GtkShellWindow(GtkShellApp& app, const WindowSpec& spec)
    : app_(app), label_(spec.label), resizable_(spec.resizable), maximizable_(spec.maximizable) {}

GtkShellWindow::~GtkShellWindow() = default;

Result<std::shared_ptr<GtkShellWindow>> GtkShellWindow::create(GtkShellApp& app, const WindowSpec& spec,
                                                               std::unique_ptr<BackdropPixels> backdrop) {
  std::shared_ptr<GtkShellWindow> self(new GtkShellWindow(app, spec));
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  self->window_ = widget;

  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_decorated(window, spec.decorations);
  gtk_window_set_resizable(window, spec.resizable);
  gtk_window_set_keep_above(window, spec.topmost);
  gtk_window_set_skip_taskbar_hint(window, spec.taskbar_hidden);
  if (spec.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  int backdrop_width = 0, backdrop_height = 0;
  if (backdrop) {
    // The window is as large as its backdrop from the start, so the page lays out once, at the
    // size it keeps.
    int s = gtk_widget_get_scale_factor(widget);
    backdrop_width = to_logical(backdrop->width(), s);
    backdrop_height = to_logical(backdrop->height(), s);
    gtk_window_set_default_size(window, backdrop_width, backdrop_height);
  } else if (spec.inner_size) {
    gtk_window_set_default_size(window, static_cast<int>(std::lround(spec.inner_size->width)),
                                static_cast<int>(std::lround(spec.inner_size->height)));
  }
  if (spec.min_inner_size) {
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(std::lround(spec.min_inner_size->width));
    geometry.min_height = static_cast<int>(std::lround(spec.min_inner_size->height));
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (app.config().window_icon) {
    if (GdkPixbuf* icon = pixbuf_of(*app.config().window_icon)) {
      gtk_window_set_icon(window, icon);
      g_object_unref(icon);
    }
  }
  if (spec.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
      gtk_widget_set_visual(widget, visual);
    gtk_widget_set_app_paintable(widget, TRUE);
  }

  WebKitWebView* view = app.spare_view().take(app);
  attach_page_view(view, self, spec);
  self->view_ = view;
  if (backdrop) {
    // The page is laid over the backdrop and shows it wherever it has drawn nothing yet.
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
    mark_page_over_backdrop(view);
  } else if (spec.background && !spec.transparent) {
    set_window_background(widget, view, *spec.background);
  }
  if (spec.transparent) {
    // With the window's alpha visual, what the page leaves clear shows what lies behind.
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  if (!spec.decorations && spec.resizable) enable_edge_resize(window, GTK_WIDGET(view));
  GtkWidget* content = GTK_WIDGET(view);
  if (backdrop) {
    if (!spec.resizable) gtk_widget_set_size_request(content, backdrop_width, backdrop_height);
    content = lay_over_backdrop(widget, content, std::move(backdrop));
  }
  gtk_container_add(GTK_CONTAINER(widget), content);
  g_object_unref(view);  // the window holds it now
  gtk_widget_show(GTK_WIDGET(view));

  auto* raw = self.get();
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), raw);
  // After the backdrop's own handler (above), which hands its memory back before anyone hears.
  g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), raw);
  g_signal_connect(widget, "window-state-event", G_CALLBACK(on_state), raw);
  g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), raw);
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus_in), raw);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus_out), raw);

  gtk_widget_realize(widget);
  if (!spec.maximizable) {
    // GDK_FUNC_ALL with other flags means "all but these".
    gdk_window_set_functions(gtk_widget_get_window(widget),
                             static_cast<GdkWMFunction>(GDK_FUNC_ALL | GDK_FUNC_MAXIMIZE));
  }
  load_page(view, spec.page);
  if (spec.visible) {
    cover_until_painted(widget, std::nullopt);
    gtk_widget_show(widget);
  }
  return self;
}

int GtkShellWindow::scale() const { return window_ ? gtk_widget_get_scale_factor(window_) : 1; }

Status GtkShellWindow::request(std::function<void(GtkShellWindow&)> action) {
  if (app_.main_thread().is_current()) {
    if (gone()) return gone_error();
    action(*this);
    return {};
  }
  MainThread::post([self = shared_from_this(), action = std::move(action)] {
    if (!self->gone()) action(*self);
  });
  return {};
}

Status GtkShellWindow::minimize() {
  return request([](GtkShellWindow& w) {
    w.minimized_ = true;
    gtk_window_iconify(w.gtk_window());
  });
}

Status GtkShellWindow::restore() {
  return request([](GtkShellWindow& w) {
    w.minimized_ = false;
    gtk_window_deiconify(w.gtk_window());
  });
}

Status GtkShellWindow::show() {
  return request([](GtkShellWindow& w) {
    cover_until_painted(w.window_, w.placed_at_);
    gtk_widget_show(w.window_);
  });
}

Status GtkShellWindow::hide() {
  return request([](GtkShellWindow& w) { gtk_widget_hide(w.window_); });
}

Status GtkShellWindow::close() {
  // Always posted, so that listeners see it from the loop and may keep the window.
  MainThread::post([self = shared_from_this()] { self->deliver_close(); });
  return {};
}

Status GtkShellWindow::focus() {
  return request([](GtkShellWindow& w) {
    GtkWindow* window = w.gtk_window();
    if (!gtk_widget_get_visible(w.window_) || w.minimized_ || gtk_window_is_active(window)) return;
    GdkWindow* native = gtk_widget_get_window(w.window_);
    guint32 time = native && GDK_IS_X11_WINDOW(native) ? gdk_x11_get_server_time(native) : GDK_CURRENT_TIME;
    gtk_window_present_with_time(window, time);
  });
}

Status GtkShellWindow::set_topmost(bool on) {
  return request([on](GtkShellWindow& w) { gtk_window_set_keep_above(w.gtk_window(), on); });
}

Status GtkShellWindow::set_taskbar_hidden(bool hidden) {
  return request([hidden](GtkShellWindow& w) { gtk_window_set_skip_taskbar_hint(w.gtk_window(), hidden); });
}

Status GtkShellWindow::resize(PhysicalSize inner) {
  return request([inner](GtkShellWindow& w) {
    int s = w.scale();
    int width = to_logical(inner.width, s);
    int height = to_logical(inner.height, s);
    if (!w.resizable_) gtk_widget_set_size_request(GTK_WIDGET(w.view_), width, height);
    gtk_window_resize(w.gtk_window(), width, height);
  });
}

Status GtkShellWindow::resize(LogicalSize inner) {
  return request([inner](GtkShellWindow& w) {
    int width = static_cast<int>(std::lround(inner.width));
    int height = static_cast<int>(std::lround(inner.height));
    if (!w.resizable_) gtk_widget_set_size_request(GTK_WIDGET(w.view_), width, height);
    gtk_window_resize(w.gtk_window(), width, height);
  });
}

Status GtkShellWindow::move_to(PhysicalPosition outer_top_left) {
  return request([outer_top_left](GtkShellWindow& w) {
    w.placed_at_ = outer_top_left;
    double s = w.scale();
    gtk_window_move(w.gtk_window(), static_cast<int>(std::floor(outer_top_left.x / s)),
                    static_cast<int>(std::floor(outer_top_left.y / s)));
  });
}

Status GtkShellWindow::set_min_inner_size(LogicalSize min_inner) {
  return request([min_inner](GtkShellWindow& w) {
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(std::lround(min_inner.width));
    geometry.min_height = static_cast<int>(std::lround(min_inner.height));
    gtk_window_set_geometry_hints(w.gtk_window(), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  });
}

Result<double> GtkShellWindow::query_scale_factor() {
  return app_.main_thread().call([self = shared_from_this()]() -> Result<double> {
    if (self->gone()) return gone_error();
    return static_cast<double>(self->scale());
  });
}

Result<PhysicalPosition> GtkShellWindow::query_outer_position() {
  return app_.main_thread().call([self = shared_from_this()]() -> Result<PhysicalPosition> {
    if (self->gone()) return gone_error();
    GdkWindow* native = gtk_widget_get_window(self->window_);
    if (!native) return make_error("The window has no position yet");
    GdkRectangle frame{};
    gdk_window_get_frame_extents(native, &frame);
    int s = self->scale();
    return PhysicalPosition{frame.x * s, frame.y * s};
  });
}

Result<std::optional<MonitorInfo>> GtkShellWindow::query_monitor() {
  return app_.main_thread().call([self = shared_from_this()]() -> Result<std::optional<MonitorInfo>> {
    if (self->gone()) return gone_error();
    int s = self->scale();
    auto monitor = window_monitor(self->window_, s);
    if (!monitor) return std::optional<MonitorInfo>{};
    MonitorInfo info;
    info.position = {monitor->left, monitor->top};
    info.size = {static_cast<std::uint32_t>(monitor->right - monitor->left),
                 static_cast<std::uint32_t>(monitor->bottom - monitor->top)};
    info.scale_factor = s;
    return std::optional<MonitorInfo>(info);
  });
}

Result<NativeHandle> GtkShellWindow::query_native_handle() {
  return app_.main_thread().call([self = shared_from_this()]() -> Result<NativeHandle> {
    if (self->gone()) return gone_error();
    GdkWindow* native = gtk_widget_get_window(self->window_);
    if (!native || !GDK_IS_X11_WINDOW(native)) return make_error("The window has no X11 handle");
    return static_cast<NativeHandle>(gdk_x11_window_get_xid(native));
  });
}

Status GtkShellWindow::eval_page_script(const std::string& script) {
  return request([script](GtkShellWindow& w) {
    webkit_web_view_evaluate_javascript(w.view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

void GtkShellWindow::listen_window_events(WindowListener listener) {
  if (app_.main_thread().is_current()) {
    listeners_.push_back(std::move(listener));
    return;
  }
  MainThread::post([self = shared_from_this(), listener = std::move(listener)]() mutable {
    self->listeners_.push_back(std::move(listener));
  });
}

void GtkShellWindow::start_dragging() {
  if (gone()) return;
  GdkWindow* native = gtk_widget_get_window(window_);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window_));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!native || !pointer) return;
  GdkModifierType buttons{};
  gdk_device_get_state(pointer, native, nullptr, &buttons);
  // A press that has already ended must not start a move that waits for the next click.
  if ((buttons & GDK_BUTTON1_MASK) == 0) return;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(gtk_window(), 1, x, y, GDK_CURRENT_TIME);
}

void GtkShellWindow::toggle_maximize() {
  if (gone() || !maximizable_) return;
  if (maximized_) gtk_window_unmaximize(gtk_window());
  else gtk_window_maximize(gtk_window());
}

void GtkShellWindow::destroy_now() {
  if (window_) gtk_widget_destroy(window_);
}

void GtkShellWindow::deliver_close() {
  if (gone()) return;
  if (notify(WindowEventKind::close_requested)) return;
  destroy_now();
}

bool GtkShellWindow::notify(WindowEventKind kind) {
  WindowEvent event(kind);
  auto listeners = listeners_;  // a listener may add listeners
  for (auto& listener : listeners) {
    try {
      listener(event);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "Pictavo: a window listener failed: %s\n", error.what());
    }
  }
  return event.close_vetoed();
}

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto self = static_cast<GtkShellWindow*>(data)->shared_from_this();
  return self->notify(WindowEventKind::close_requested) ? TRUE : FALSE;
}

void GtkShellWindow::on_destroy(GtkWidget*, gpointer data) {
  auto self = static_cast<GtkShellWindow*>(data)->shared_from_this();
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->notify(WindowEventKind::destroyed);
  self->app_.forget_window(self->label_, self.get());
}

gboolean GtkShellWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)
    self->minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)
    self->maximized_ = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  return FALSE;
}

gboolean GtkShellWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  static_cast<GtkShellWindow*>(data)->notify(WindowEventKind::moved);
  static_cast<GtkShellWindow*>(data)->notify(WindowEventKind::resized);
  return FALSE;
}

gboolean GtkShellWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkShellWindow*>(data)->notify(WindowEventKind::focused);
  return FALSE;
}

gboolean GtkShellWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkShellWindow*>(data)->notify(WindowEventKind::unfocused);
  return FALSE;
}

}  // namespace pictavo::shell::gtk
