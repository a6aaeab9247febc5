#include "shell/gtk/off_screen_watch.h"

#include <gdk/gdkx.h>
// Xlib's Status macro would shadow ours.
#undef Status
#include <gtk/gtk.h>

#include <chrono>
#include <thread>
#include <utility>

#include "base/x11/x11_owners.h"
#include "shell/gtk/gtk_shell_window.h"

namespace pictavo::shell::gtk {
namespace {

using Clock = std::chrono::steady_clock;

// A loaded machine's window manager has been seen to take hundreds of milliseconds; one that
// never takes a frame away must not stall a capture for longer than this.
constexpr auto kFrameLimit = std::chrono::milliseconds(750);
constexpr guint kPollMs = 4;

struct Hidden {
  GdkDisplay* display = nullptr;
  std::vector<XID> windows;
};

Hidden hidden_of(const std::vector<std::shared_ptr<GtkShellWindow>>& windows) {
  Hidden hidden;
  for (const auto& window : windows) {
    if (window->gone()) continue;
    GtkWidget* widget = GTK_WIDGET(window->gtk_window());
    // Shown again since: no longer a hide of ours to wait for.
    if (gtk_widget_get_visible(widget)) continue;
    GdkWindow* native = gtk_widget_get_window(widget);
    if (native == nullptr || !GDK_IS_X11_WINDOW(native)) continue;
    hidden.display = gdk_window_get_display(native);
    hidden.windows.push_back(gdk_x11_window_get_xid(native));
  }
  return hidden;
}

// The root's child that holds the window: the manager's frame, or the window itself.
XID top_level_of(Display* display, XID window) {
  for (;;) {
    XID root = 0;
    XID parent = 0;
    XID* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
    x11::XPtr<XID> owned(children);  // only the parent is wanted
    if (parent == 0 || parent == root) return window;
    window = parent;
  }
}

bool on_screen(Display* display, XID window) {
  XID top = top_level_of(display, window);
  XWindowAttributes attributes{};
  return top != 0 && XGetWindowAttributes(display, top, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Drops the windows that are off screen; true while any is left. A window destroyed meanwhile
// counts as off screen.
bool any_on_screen(Hidden& hidden) {
  Display* display = GDK_DISPLAY_XDISPLAY(hidden.display);
  gdk_x11_display_error_trap_push(hidden.display);
  std::erase_if(hidden.windows, [display](XID window) { return !on_screen(display, window); });
  gdk_x11_display_error_trap_pop_ignored(hidden.display);
  return !hidden.windows.empty();
}

// The unmaps are in GDK's output queue until the loop flushes it: a round trip sends them and
// returns once the server has carried them out.
bool sync_and_check(Hidden& hidden) {
  if (hidden.windows.empty()) return false;
  gdk_display_sync(hidden.display);
  return any_on_screen(hidden);
}

struct Watch {
  Hidden hidden;
  Clock::time_point deadline;
  std::function<void()> done;

  ~Watch() {
    // Also when the loop drops the timer unfired: the caller is never left waiting.
    if (done) done();
  }
};

gboolean poll_watch(gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  if (any_on_screen(watch->hidden) && Clock::now() < watch->deadline) return G_SOURCE_CONTINUE;
  return G_SOURCE_REMOVE;  // the watch's end calls `done`
}

}  // namespace

void watch_until_off_screen(const std::vector<std::shared_ptr<GtkShellWindow>>& windows, std::function<void()> done) {
  Hidden hidden = hidden_of(windows);
  if (!sync_and_check(hidden)) {
    done();
    return;
  }
  auto* watch = new Watch{std::move(hidden), Clock::now() + kFrameLimit, std::move(done)};
  g_timeout_add_full(G_PRIORITY_DEFAULT, kPollMs, poll_watch, watch,
                     [](gpointer data) { delete static_cast<Watch*>(data); });
}

void wait_here_until_off_screen(const std::vector<std::shared_ptr<GtkShellWindow>>& windows) {
  Hidden hidden = hidden_of(windows);
  if (!sync_and_check(hidden)) return;
  auto deadline = Clock::now() + kFrameLimit;
  while (Clock::now() < deadline && any_on_screen(hidden))
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

}  // namespace pictavo::shell::gtk
