// A backdrop shown by a real window on a private X server: once the window is gone and the spare
// segment let go, neither this process nor the server maps the segment any more; and the cover
// over it keeps the presses for the window's own page, hands them to it in order once it has
// loaded, and goes only once the page says its content is on show.
#include "shell/gtk/backdrop/window_backdrop.h"

// Before Xlib, whose None and Bool macros would break it.
#include <gtest/gtest.h>

#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>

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

// A press or release of the first button at (x, y) of the window, as the server would send it.
void send_press(Display* display, Window window, bool down, int x, int y) {
  XEvent event{};
  event.xbutton.type = down ? ButtonPress : ButtonRelease;
  event.xbutton.display = display;
  event.xbutton.window = window;
  event.xbutton.root = DefaultRootWindow(display);
  event.xbutton.x = event.xbutton.x_root = x;
  event.xbutton.y = event.xbutton.y_root = y;
  event.xbutton.button = Button1;
  event.xbutton.same_screen = True;
  XSendEvent(display, window, False, down ? ButtonPressMask : ButtonReleaseMask, &event);
  XFlush(display);
}

// Sets `loaded` at each end of a load of the view.
gulong watch_loads(WebKitWebView* view, bool* loaded) {
  return g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                            if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                          }),
                          loaded);
}

class WindowBackdrop : public ToolkitOnPrivateXServer {
 protected:
  // A window showing the view over a 64 x 48 backdrop, once it has painted (else null).
  static GtkWidget* covered_window(WebKitWebView* view) {
    auto segments = std::make_shared<BackdropSegments>(1500ms);
    RgbaImage image{64, 48, std::vector<std::uint8_t>(64 * 48 * 4, 90)};
    GtkWidget* window = window_over(GTK_WIDGET(view), BackdropPixels::from(image, segments));
    return painted_once(window) ? window : nullptr;
  }

  // What the page's script gives back, as text ("" when it failed).
  static std::string page_value(WebKitWebView* view, const char* script) {
    struct Answer {
      bool done = false;
      std::string text;
    } answer;
    webkit_web_view_evaluate_javascript(
        view, script, -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto& into = *static_cast<Answer*>(data);
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          if (value != nullptr) {
            char* text = jsc_value_to_string(value);
            into.text = text;
            g_free(text);
            g_object_unref(value);
          }
          into.done = true;
        },
        &answer);
    run_main_loop_until([&] { return answer.done; }, 10s);
    return answer.text;
  }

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
  gulong handler = watch_loads(view, &loaded);
  webkit_web_view_load_html(view, "<!doctype html><title></title>", kSparePageUri);
  ASSERT_TRUE(run_main_loop_until([&] { return loaded; }, 30s)) << "the placeholder never loaded";

  GtkWidget* window = covered_window(view);
  ASSERT_TRUE(window) << "the window never painted";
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
  page_value(view, "document.documentElement.setAttribute('data-tool-shown', ''); 'shown'");
  EXPECT_TRUE(run_main_loop_until([&] { return cover_of(display, 64, 48) == 0; }, 4s)) << "the cover stayed";
  g_signal_handler_disconnect(view, handler);
  gtk_widget_destroy(window);
}

TEST_F(WindowBackdrop, ThePageGetsEveryPressOnTheCoverInOrderAndTheCoverGoesOnceThePageIsShown) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  bool loaded = false;
  watch_loads(view, &loaded);
  GtkWidget* window = covered_window(view);
  ASSERT_TRUE(window) << "the window never painted";
  Display* display = GDK_WINDOW_XDISPLAY(gtk_widget_get_window(window));
  Window cover = cover_of(display, 64, 48);
  ASSERT_NE(cover, 0u) << "no cover";

  // Before the page is there, and while it loads.
  send_press(display, cover, true, 10, 11);
  send_press(display, cover, false, 10, 11);
  webkit_web_view_load_html(view,
                            "<!doctype html><title>page</title><script>window.got = [];"
                            "for (const type of ['pointerdown', 'pointerup']) addEventListener(type, (e) =>"
                            " got.push(type.slice(7) + ' ' + e.clientX + ',' + e.clientY), true);</script>",
                            "pictavo://localhost/page.html");
  send_press(display, cover, true, 20, 21);
  ASSERT_TRUE(run_main_loop_until([&] { return loaded; }, 30s)) << "the page never loaded";
  // After it has loaded: one still held on the cover, one made as it hands over.
  send_press(display, cover, false, 20, 21);
  send_press(display, cover, true, 30, 31);
  send_press(display, cover, false, 30, 31);
  const std::string all = "down 10,11,up 10,11,down 20,21,up 20,21,down 30,31,up 30,31";
  EXPECT_TRUE(run_main_loop_until([&] { return page_value(view, "got.join()") == all; }, 10s))
      << page_value(view, "got.join()");
  EXPECT_TRUE(takes_presses(display, cover)) << "the pointer went through before the page was shown";

  page_value(view, "document.documentElement.setAttribute('data-tool-shown', ''); 'shown'");
  EXPECT_TRUE(run_main_loop_until([&] { return cover_of(display, 64, 48) == 0; }, 4s)) << "the cover stayed";
  EXPECT_EQ(page_value(view, "got.join()"), all);
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace pictavo::shell::gtk
