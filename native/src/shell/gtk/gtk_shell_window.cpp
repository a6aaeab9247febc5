#include "shell/gtk/gtk_shell_window.h"

#include <gdk/gdkx.h>
// Xlib's Status macro would shadow ours.
#undef Status

#include <cmath>
#include <variant>

#include "base/glib/glib_owners.h"
#include "shell/gtk/backdrop/window_backdrop.h"
#include "shell/gtk/centred_placement.h"
#include "shell/gtk/edge_resize.h"
#include "shell/gtk/gtk_shell_app.h"
#include "shell/gtk/page_bridge.h"
#include "shell/gtk/page_resources.h"
#include "shell/gtk/screen_monitors.h"
#include "shell/gtk/window_background.h"

namespace pictavo::shell::gtk {
namespace {

int to_logical(double physical, int scale) { return static_cast<int>(std::ceil(physical / scale)); }

GdkPixbuf* pixbuf_of(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 || image.pixels.size() != std::size_t{image.width} * image.height * 4)
    return nullptr;
  glib::GBytesPtr bytes{g_bytes_new(image.pixels.data(), image.pixels.size())};
  return gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                   static_cast<int>(image.height), static_cast<int>(image.width * 4));
}

}  // namespace

GtkShellWindow::GtkShellWindow(GtkShellApp& app, const WindowSpec& spec)
    : common::ShellWindow(app.main_thread(), spec.label),
      app_(app),
      resizable_(spec.resizable),
      maximizable_(spec.maximizable),
      centre_on_show_(spec.centered) {}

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
  // GTK's centring stands only where the first show finds no monitor of its own to centre on.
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
    if (glib::GObjectPtr<GdkPixbuf> icon{pixbuf_of(*app.config().window_icon)}) gtk_window_set_icon(window, icon.get());
  }
  if (spec.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
      gtk_widget_set_visual(widget, visual);
    gtk_widget_set_app_paintable(widget, TRUE);
  }

  WebKitWebView* view = app.take_page_view(spec.lasting);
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
    self->place_centred();
    cover_until_painted(widget, self->placed_at_);
    gtk_widget_show(widget);
  }
  return self;
}

int GtkShellWindow::scale() const { return window_ ? gtk_widget_get_scale_factor(window_) : 1; }

Status GtkShellWindow::carry_out(const common::WindowRequest& request) {
  std::visit(
      common::Overloaded{
          [this](const common::Minimize&) {
            minimized_ = true;
            gtk_window_iconify(gtk_window());
          },
          [this](const common::Restore&) {
            minimized_ = false;
            gtk_window_deiconify(gtk_window());
          },
          [this](const common::Show&) {
            place_centred();
            cover_until_painted(window_, placed_at_);
            gtk_widget_show(window_);
          },
          [this](const common::Hide&) { gtk_widget_hide(window_); },
          [this](const common::Focus&) {
            if (!gtk_widget_get_visible(window_) || minimized_ || gtk_window_is_active(gtk_window())) return;
            GdkWindow* native = gtk_widget_get_window(window_);
            guint32 time = native && GDK_IS_X11_WINDOW(native) ? gdk_x11_get_server_time(native) : GDK_CURRENT_TIME;
            gtk_window_present_with_time(gtk_window(), time);
          },
          [this](const common::SetTopmost& r) { gtk_window_set_keep_above(gtk_window(), r.on); },
          [this](const common::SetTaskbarHidden& r) { gtk_window_set_skip_taskbar_hint(gtk_window(), r.hidden); },
          [this](const common::ResizePhysical& r) {
            int s = scale();
            resize_view(to_logical(r.inner.width, s), to_logical(r.inner.height, s));
          },
          [this](const common::ResizeLogical& r) {
            resize_view(static_cast<int>(std::lround(r.inner.width)), static_cast<int>(std::lround(r.inner.height)));
          },
          [this](const common::MoveTo& r) {
            centre_on_show_ = false;
            move_outer(r.outer_top_left);
          },
          [this](const common::SetMinInnerSize& r) {
            GdkGeometry geometry{};
            geometry.min_width = static_cast<int>(std::lround(r.min_inner.width));
            geometry.min_height = static_cast<int>(std::lround(r.min_inner.height));
            gtk_window_set_geometry_hints(gtk_window(), nullptr, &geometry, GDK_HINT_MIN_SIZE);
          },
          [this](const common::EvalPageScript& r) {
            webkit_web_view_evaluate_javascript(view_, r.script.c_str(), static_cast<gssize>(r.script.size()), nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
          },
      },
      request);
  return {};
}

void GtkShellWindow::move_outer(PhysicalPosition outer_top_left) {
  placed_at_ = outer_top_left;
  double s = scale();
  gtk_window_move(gtk_window(), static_cast<int>(std::floor(outer_top_left.x / s)),
                  static_cast<int>(std::floor(outer_top_left.y / s)));
}

void GtkShellWindow::place_centred() {
  if (!centre_on_show_) return;
  // Once, as it first maps, on the pointer's monitor of that moment; later it stays where it was.
  centre_on_show_ = false;
  if (auto at = centred_position(gtk_window())) {
    gtk_window_set_position(gtk_window(), GTK_WIN_POS_NONE);
    move_outer(*at);
  }
}

void GtkShellWindow::resize_view(int width, int height) {
  if (!resizable_) gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  gtk_window_resize(gtk_window(), width, height);
}

Result<double> GtkShellWindow::scale_factor_here() { return static_cast<double>(scale()); }

Result<PhysicalPosition> GtkShellWindow::outer_position_here() {
  GdkWindow* native = gtk_widget_get_window(window_);
  if (!native) return make_error("The window has no position yet");
  GdkRectangle frame{};
  gdk_window_get_frame_extents(native, &frame);
  int s = scale();
  return PhysicalPosition{frame.x * s, frame.y * s};
}

Result<std::optional<MonitorInfo>> GtkShellWindow::monitor_here() {
  int s = scale();
  auto monitor = window_monitor(window_, s);
  if (!monitor) return std::optional<MonitorInfo>{};
  MonitorInfo info;
  info.position = {monitor->left, monitor->top};
  info.size = {static_cast<std::uint32_t>(monitor->right - monitor->left),
               static_cast<std::uint32_t>(monitor->bottom - monitor->top)};
  info.scale_factor = s;
  return std::optional<MonitorInfo>(info);
}

Result<NativeHandle> GtkShellWindow::native_handle_here() {
  GdkWindow* native = gtk_widget_get_window(window_);
  if (!native || !GDK_IS_X11_WINDOW(native)) return make_error("The window has no X11 handle");
  return static_cast<NativeHandle>(gdk_x11_window_get_xid(native));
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

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  auto keep = self->shared_from_this();
  return self->notify(WindowEventKind::close_requested) ? TRUE : FALSE;
}

void GtkShellWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  auto keep = self->shared_from_this();
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->notify(WindowEventKind::destroyed);
  self->app_.forget_window(self->label(), self);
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
