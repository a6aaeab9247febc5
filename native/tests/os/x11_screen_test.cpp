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
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace pictavo {
namespace {

// Xvfb on a display number it picks itself; ended when the suite ends.
class PrivateXServer {
 public:
  PrivateXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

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
  for (const auto& w : windows) out.push_back(w.title);
  return out;
}

class X11ScreenErrors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new PrivateXServer();
    ASSERT_FALSE(server_->name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server_->name().c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
  static void TearDownTestSuite() {
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_close(display);
    delete server_;
    server_ = nullptr;
  }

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

  static PrivateXServer* server_;
  os::X11Screen screen_{os::X11CopyMethod::get_image};
};

PrivateXServer* X11ScreenErrors::server_ = nullptr;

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

}  // namespace
}  // namespace pictavo
