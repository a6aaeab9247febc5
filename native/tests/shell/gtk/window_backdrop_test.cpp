// A backdrop shown by a real window on a private X server: once the window is gone and the spare
// segment let go, neither this process nor the server maps the segment any more; and the cover
// over it keeps the presses until the window's own page has loaded.
#include "shell/gtk/window_backdrop.h"

// Before Xlib, whose None and Bool macros would break it.
#include <gtest/gtest.h>

#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>

#include "shell/gtk/spare_placeholder.h"

#include "support/shared_segments.h"
#include "support/toolkit_on_private_x_server.h"

namespace pictavo::shell::gtk {
namespace {

using namespace std::chrono_literals;
using pictavo::testing::own_segments;
using pictavo::testing::ToolkitOnPrivateXServer;

GtkWidget* window_over(GtkWidget* content, std::unique_ptr<BackdropPixels> pixels) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 64, 48);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_widget_show(content);
  gtk_container_add(GTK_CONTAINER(window), lay_over_backdrop(window, content, std::move(pixels)));
  gtk_widget_realize(window);
  cover_until_painted(window, PhysicalPosition{0, 0});
  gtk_widget_show(window);
  return window;
}

// The mapped override-redirect window of this size: the cover.
Window cover_of(Display* display, int width, int height) {
  Window root = 0, parent = 0, found = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect &&
        attributes.map_state == IsViewable && attributes.width == width && attributes.height == height) {
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

// Whether the window is still there to take pointer presses.
bool takes_presses(Display* display, Window window) {
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
  gdk_x11_display_error_trap_push(gdk);
  int count = 0, ordering = 0;
  XRectangle* rectangles = XShapeGetRectangles(display, window, ShapeInput, &count, &ordering);
  if (rectangles) XFree(rectangles);
  return gdk_x11_display_error_trap_pop(gdk) == 0 && count > 0;
}

class WindowBackdrop : public ToolkitOnPrivateXServer {
 protected:
  static bool painted_once(GtkWidget* window) {
    bool painted = false;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    if (clock == nullptr) return false;
    gulong handler = g_signal_connect(
        clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
        &painted);
    bool done = run_main_loop_until([&] { return painted; }, 10s);
    g_signal_handler_disconnect(clock, handler);
    return done;
  }
};

TEST_F(WindowBackdrop, TheServerLetsGoOfTheSegmentOnceTheWindowAndTheSpareAreGone) {
  auto segments = std::make_shared<BackdropSegments>(1500ms);
  RgbaImage image{64, 48, std::vector<std::uint8_t>(64 * 48 * 4, 90)};
  auto pixels = BackdropPixels::from(image, segments);
  ASSERT_TRUE(pixels);
  const int id = pixels->segment_id();

  GtkWidget* window = window_over(gtk_label_new(""), std::move(pixels));
  ASSERT_TRUE(painted_once(window)) << "the window never painted";
  EXPECT_EQ(own_segments()[id].attached, 2) << "not mapped by this process and the server";

  gtk_widget_destroy(window);
  EXPECT_TRUE(run_main_loop_until([&] { return own_segments().count(id) == 0; }, 10s))
      << "still mapped by " << own_segments()[id].attached;
}

TEST_F(WindowBackdrop, TheCoverKeepsThePressesUntilThePageItselfHasLoaded) {
  // A spare view: its placeholder has loaded.
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  bool loaded = false;
  gulong handler =
      g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                         if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                       }),
                       &loaded);
  webkit_web_view_load_html(view, "<!doctype html><title></title>", kSparePageUri);
  ASSERT_TRUE(run_main_loop_until([&] { return loaded; }, 30s)) << "the placeholder never loaded";

  auto segments = std::make_shared<BackdropSegments>(1500ms);
  RgbaImage image{64, 48, std::vector<std::uint8_t>(64 * 48 * 4, 90)};
  GtkWidget* window = window_over(GTK_WIDGET(view), BackdropPixels::from(image, segments));
  ASSERT_TRUE(painted_once(window)) << "the window never painted";
  Display* display = GDK_WINDOW_XDISPLAY(gtk_widget_get_window(window));
  Window cover = cover_of(display, 64, 48);
  ASSERT_NE(cover, 0u) << "no cover";
  EXPECT_TRUE(takes_presses(display, cover));

  // The window's page is asked for, and only then does the placeholder's load end: the view
  // already names the page, but the placeholder is what it shows.
  webkit_web_view_load_html(view, "<!doctype html><title>page</title>", "pictavo://localhost/page.html");
  g_signal_emit_by_name(view, "load-changed", WEBKIT_LOAD_FINISHED);
  loaded = false;
  EXPECT_TRUE(takes_presses(display, cover)) << "presses went on to the placeholder";

  ASSERT_TRUE(run_main_loop_until([&] { return loaded; }, 30s)) << "the page never loaded";
  EXPECT_TRUE(run_main_loop_until([&] { return !takes_presses(display, cover); }, 10s))
      << "the cover still takes the presses";
  g_signal_handler_disconnect(view, handler);
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace pictavo::shell::gtk
