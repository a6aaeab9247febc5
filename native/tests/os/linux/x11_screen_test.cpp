// The X11 screen on a private X server: errors of its own connection stay its own, whatever the
// toolkit does with Xlib's process-wide error handler, so a window that closes while the list
// is taken is left out instead of ending the program.
#include "os/linux/x11_screen.h"

// Before Xlib, whose None and Bool macros would break it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/shared_segments.h"
#include "support/toolkit_on_private_x_server.h"

namespace pictavo {
namespace {

using testing::own_segments;
using testing::SegmentEntry;
using testing::ToolkitOnPrivateXServer;

// Another client on the same server, which makes and destroys the windows.
struct Client {
  Display* display = nullptr;
  explicit Client(const std::string& name) : display(XOpenDisplay(name.c_str())) {}
  ~Client() {
    if (display) XCloseDisplay(display);
  }
  Window root() const { return DefaultRootWindow(display); }

  Window window(const char* title, int x) {
    Window w = XCreateSimpleWindow(display, root(), x, 10, 120, 90, 0, 0, 0);
    XStoreName(display, w, title);
    XMapWindow(display, w);
    return w;
  }
  // What a window manager publishes: its clients from the bottom up.
  void publish(const std::vector<Window>& bottom_to_top) {
    std::vector<unsigned long> ids(bottom_to_top.begin(), bottom_to_top.end());
    XChangeProperty(display, root(), XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(ids.data()), static_cast<int>(ids.size()));
  }
};

std::vector<std::string> titles(const std::vector<os::ListedWindow>& windows) {
  std::vector<std::string> out;
  out.reserve(windows.size());
  for (const auto& w : windows) out.push_back(w.title);
  return out;
}

class X11ScreenErrors : public ToolkitOnPrivateXServer {
 protected:
  // The screen's connection is first used while the toolkit traps errors; the toolkit then puts
  // back the handler it had saved, as it does after every trap, and another library puts back
  // Xlib's own, which ends the process on any error of any connection.
  void use_first_then_lose_the_process_handler() {
    GdkDisplay* gdk = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk);
    (void)screen_.list_windows();
    gdk_x11_display_error_trap_pop_ignored(gdk);
    XSetErrorHandler(nullptr);
  }

  os::X11Screen screen_{os::X11CopyMethod::get_image};
};

TEST_F(X11ScreenErrors, AClosedWindowInTheStackingListIsLeftOut) {
  use_first_then_lose_the_process_handler();
  Client client(server_->name());
  ASSERT_NE(client.display, nullptr);
  Window lower = client.window("Lower", 10);
  Window gone = client.window("Gone", 150);
  Window upper = client.window("Upper", 300);
  XDestroyWindow(client.display, gone);
  client.publish({lower, gone, upper});
  XSync(client.display, False);

  EXPECT_EQ(titles(screen_.list_windows()), (std::vector<std::string>{"Upper", "Lower"}));
  // The connection keeps working after its errors.
  auto pointer = screen_.pointer_position();
  EXPECT_TRUE(pointer.ok()) << pointer.error();
  auto copy = screen_.copy_area(os::ScreenRect{0, 0, 16, 16}, {});
  EXPECT_TRUE(copy.ok()) << copy.error();
}

TEST_F(X11ScreenErrors, WindowsClosingWhileTheListIsTakenNeverEndTheProgram) {
  use_first_then_lose_the_process_handler();
  Client setup(server_->name());
  ASSERT_NE(setup.display, nullptr);
  Window kept = setup.window("Kept", 10);
  XSync(setup.display, False);

  std::atomic<bool> stop{false};
  std::atomic<int> closed{0};
  std::thread closer([&] {
    Client client(server_->name());
    while (!stop.load()) {
      std::vector<Window> batch;
      batch.reserve(4);
      for (int i = 0; i < 4; ++i) batch.push_back(client.window("Closing", 150 + 20 * i));
      std::vector<Window> stacking{kept};
      stacking.insert(stacking.end(), batch.begin(), batch.end());
      client.publish(stacking);
      XSync(client.display, False);
      for (Window w : batch) {
        XDestroyWindow(client.display, w);
        XFlush(client.display);
      }
      XSync(client.display, False);
      closed += static_cast<int>(batch.size());
    }
  });
  for (int round = 0; round < 300; ++round) {
    auto listed = titles(screen_.list_windows());
    ASSERT_FALSE(listed.empty()) << "round " << round;
    EXPECT_EQ(listed.back(), "Kept") << "round " << round;  // the lowest of all
    for (const auto& title : listed) ASSERT_TRUE(title == "Kept" || title == "Closing") << title;
  }
  stop = true;
  closer.join();
  EXPECT_GT(closed.load(), 0);
}

// The copy's segment is made ready before the first copy, shared by every copy of that size,
// and let go after its time unused, by the server as well.
class X11ScreenSegment : public X11ScreenErrors {};

TEST_F(X11ScreenSegment, APreparedOneServesTheCopiesAndGoesWhenUnused) {
  using namespace std::chrono_literals;
  const std::map<int, SegmentEntry> before = own_segments();
  auto screen = std::make_unique<os::X11Screen>(os::X11CopyMethod::shm, 2s);
  const os::ScreenRect area{8, 4, 72, 36};
  screen->prepare_copy(area);
  std::map<int, SegmentEntry> made;
  for (const auto& [id, entry] : own_segments()) {
    if (before.count(id) == 0) made[id] = entry;
  }
  ASSERT_EQ(made.size(), 1u);
  const int id = made.begin()->first;
  EXPECT_EQ(made[id].bytes, std::size_t{64} * 32 * 4);
  EXPECT_EQ(made[id].attached, 2) << "not mapped by both this process and the server";

  for (int copy = 0; copy < 2; ++copy) {
    auto image = screen->copy_area(area, {});
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width, 64u);
    EXPECT_TRUE(screen->last_copy_used_shm());
  }
  auto after_copies = own_segments();
  EXPECT_EQ(after_copies.size(), before.size() + 1);
  EXPECT_EQ(after_copies.count(id), 1u) << "the copies made a segment of their own";

  // Unused, it goes from both sides; the next copy makes a fresh one.
  auto until = std::chrono::steady_clock::now() + 10s;
  while (own_segments().count(id) != 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(own_segments().count(id), 0u) << "still there after its time";
  auto again = screen->copy_area(area, {});
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(own_segments().size(), before.size() + 1);
  screen.reset();
  EXPECT_EQ(own_segments().size(), before.size());
}

}  // namespace
}  // namespace pictavo
