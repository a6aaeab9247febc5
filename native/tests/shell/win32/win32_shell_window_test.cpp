#include "shell/win32/win32_shell_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "shell/win32/win32_shell_app.h"
#include "ui_wait.h"

namespace pictavo::shell::win32 {
namespace {

using testing::pump_until;

// An application without a WebView2 environment: its windows are real, their pages never load.
class Win32ShellWindowTest : public ::testing::Test {
 protected:
  Win32ShellWindowTest() : app_(ShellBuilder{}, AppConfig{}) {}

  std::shared_ptr<Win32ShellWindow> make(const WindowSpec& spec) {
    auto made = app_.create_window(spec);
    EXPECT_TRUE(made) << (made ? "" : made.error());
    return made ? std::static_pointer_cast<Win32ShellWindow>(*made) : nullptr;
  }

  static WindowSpec spec_named(const std::string& label) {
    WindowSpec spec;
    spec.label = label;
    spec.page = "index.html";
    spec.title = "Pictavo";
    spec.inner_size = LogicalSize{460, 700};
    spec.visible = false;
    return spec;
  }

  Win32ShellApp app_;
};

RECT work_area() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return monitor.rcWork;
}

struct StyleCase {
  const char* name;
  bool decorations, resizable, maximizable, topmost, taskbar_hidden;
};

TEST_F(Win32ShellWindowTest, TheSpecGivesTheWindowsStyles) {
  const StyleCase cases[] = {
      {"frameless", false, true, true, false, false},
      {"fixed", false, false, false, false, false},
      {"framed", true, true, true, false, false},
      {"framed_fixed", true, false, true, false, false},
      {"on_top_off_taskbar", false, false, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowSpec spec = spec_named(c.name);
    spec.decorations = c.decorations;
    spec.resizable = c.resizable;
    spec.maximizable = c.maximizable;
    spec.topmost = c.topmost;
    spec.taskbar_hidden = c.taskbar_hidden;
    auto window = make(spec);
    ASSERT_TRUE(window);
    auto style = static_cast<DWORD>(GetWindowLongPtrW(window->handle(), GWL_STYLE));
    auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window->handle(), GWL_EXSTYLE));
    EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.decorations);
    EXPECT_EQ((style & WS_POPUP) != 0, !c.decorations);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, c.resizable);
    EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, c.maximizable);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0u);
    EXPECT_EQ((ex_style & WS_EX_TOPMOST) != 0, c.topmost);
    EXPECT_EQ((ex_style & WS_EX_TOOLWINDOW) != 0, c.taskbar_hidden);
    EXPECT_FALSE(IsWindowVisible(window->handle()));
    window->destroy_now();
  }
}

TEST_F(Win32ShellWindowTest, ACentredFramelessWindowIsItsInnerSizeInTheMiddleOfTheWorkArea) {
  WindowSpec spec = spec_named("main");
  spec.centered = true;
  spec.visible = true;
  auto window = make(spec);
  ASSERT_TRUE(window);
  EXPECT_TRUE(IsWindowVisible(window->handle()));
  UINT dpi = window->dpi();
  RECT client{}, frame{};
  GetClientRect(window->handle(), &client);
  GetWindowRect(window->handle(), &frame);
  EXPECT_EQ(client.right - client.left, physical_of(460, dpi));
  EXPECT_EQ(client.bottom - client.top, physical_of(700, dpi));
  EXPECT_EQ(frame.right - frame.left, client.right - client.left);  // no frame takes room
  RECT area = work_area();
  EXPECT_NEAR((frame.left + frame.right) / 2.0, (area.left + area.right) / 2.0, 1.0);
  EXPECT_NEAR((frame.top + frame.bottom) / 2.0, (area.top + area.bottom) / 2.0, 1.0);
}

TEST_F(Win32ShellWindowTest, AFramedWindowsClientAreaIsTheInnerSizeAndItStartsAtTheWorkAreasCorner) {
  WindowSpec spec = spec_named("framed");
  spec.decorations = true;
  spec.inner_size = LogicalSize{300, 200};
  auto window = make(spec);
  ASSERT_TRUE(window);
  RECT client{}, frame{};
  GetClientRect(window->handle(), &client);
  GetWindowRect(window->handle(), &frame);
  EXPECT_EQ(client.right, physical_of(300, window->dpi()));
  EXPECT_EQ(client.bottom, physical_of(200, window->dpi()));
  EXPECT_GT(frame.bottom - frame.top, client.bottom);
  RECT area = work_area();
  EXPECT_EQ(frame.left, area.left);
  EXPECT_EQ(frame.top, area.top);
}

TEST_F(Win32ShellWindowTest, RequestsFromAWorkerArePostedInOrderAndQueriesWaitForTheAnswer) {
  auto window = make(spec_named("main"));
  ASSERT_TRUE(window);
  std::atomic<bool> done{false};
  std::atomic<NativeHandle> handle{0};
  std::thread worker([&] {
    EXPECT_TRUE(window->resize(PhysicalSize{300, 200}));
    EXPECT_TRUE(window->move_to(PhysicalPosition{40, 30}));
    EXPECT_TRUE(window->resize(PhysicalSize{320, 240}));
    EXPECT_TRUE(window->show());
    auto queried = window->query_native_handle();  // waits behind the requests above
    if (queried) handle = *queried;
    done = true;
  });
  ASSERT_TRUE(pump_until([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(handle.load(), reinterpret_cast<NativeHandle>(window->handle()));
  RECT frame{};
  GetWindowRect(window->handle(), &frame);
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(frame.right - frame.left, 320);
  EXPECT_EQ(frame.bottom - frame.top, 240);
  EXPECT_TRUE(IsWindowVisible(window->handle()));
}

TEST_F(Win32ShellWindowTest, HidingToTheTrayAndShowingAgainFollowTheRequestOrder) {
  auto window = make(spec_named("main"));
  ASSERT_TRUE(window);
  HWND handle = window->handle();
  ASSERT_TRUE(window->show());
  ASSERT_TRUE(window->set_taskbar_hidden(true));
  ASSERT_TRUE(window->minimize());
  ASSERT_TRUE(window->hide());
  EXPECT_FALSE(IsWindowVisible(handle));
  EXPECT_TRUE(IsIconic(handle));
  EXPECT_NE(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  ASSERT_TRUE(window->set_taskbar_hidden(false));
  ASSERT_TRUE(window->show());
  ASSERT_TRUE(window->restore());
  EXPECT_TRUE(IsWindowVisible(handle));
  EXPECT_FALSE(IsIconic(handle));
  EXPECT_EQ(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_TRUE(window->set_topmost(true));
  EXPECT_NE(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(Win32ShellWindowTest, ACloseIsPostedAndItsListenersMayKeepTheWindow) {
  auto window = make(spec_named("main"));
  ASSERT_TRUE(window);
  int asked = 0;
  bool keep = true;
  std::vector<WindowEventKind> seen;
  window->listen_window_events([&](WindowEvent& event) {
    seen.push_back(event.kind());
    if (event.kind() != WindowEventKind::close_requested) return;
    ++asked;
    if (keep) event.veto_close();
  });
  ASSERT_TRUE(window->close());
  EXPECT_EQ(asked, 0);  // posted, also from the UI thread
  ASSERT_TRUE(pump_until([&] { return asked == 1; }));
  EXPECT_FALSE(window->gone());
  EXPECT_EQ(app_.find_window("main"), window);

  // The system's own close (taskbar, Alt+F4) asks the same listeners.
  SendMessageW(window->handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(window->gone());

  keep = false;
  ASSERT_TRUE(window->close());
  ASSERT_TRUE(pump_until([&] { return window->gone(); }));
  EXPECT_EQ(seen.back(), WindowEventKind::destroyed);
  EXPECT_EQ(app_.find_window("main"), nullptr);
  auto after = window->query_native_handle();
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error(), "The window has been closed");
  EXPECT_FALSE(window->show());
  // The label is free for the next window.
  EXPECT_TRUE(make(spec_named("main")));
}

TEST_F(Win32ShellWindowTest, ALabelIsTakenOnce) {
  ASSERT_TRUE(make(spec_named("ruler")));
  auto second = app_.create_window(spec_named("ruler"));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "A window labelled ruler already exists");
  auto unnamed = app_.create_window(spec_named(""));
  ASSERT_FALSE(unnamed);
  EXPECT_EQ(unnamed.error(), "A window needs a label");
}

TEST_F(Win32ShellWindowTest, TheMinimumInnerSizeLimitsTheUsersSizing) {
  WindowSpec spec = spec_named("main");
  spec.min_inner_size = LogicalSize{420, 680};
  auto window = make(spec);
  ASSERT_TRUE(window);
  // What the system asks before it lets the user's drag size the window.
  MINMAXINFO limits{};
  SendMessageW(window->handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, physical_of(420, window->dpi()));
  EXPECT_EQ(limits.ptMinTrackSize.y, physical_of(680, window->dpi()));
}

}  // namespace
}  // namespace pictavo::shell::win32
