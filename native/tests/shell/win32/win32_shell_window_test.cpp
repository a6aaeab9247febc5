#include "shell/win32/win32_shell_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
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
  RECT inner = window->inner_rect(), frame{};
  GetWindowRect(window->handle(), &frame);
  EXPECT_EQ(inner.right - inner.left, physical_of(460, dpi));
  EXPECT_EQ(inner.bottom - inner.top, physical_of(700, dpi));
  // Only the sizing band, outside the page, takes room.
  const int band = MulDiv(kResizeBand, static_cast<int>(dpi), 96);
  EXPECT_EQ(frame.right - frame.left, inner.right - inner.left + 2 * band);
  EXPECT_EQ(frame.bottom - frame.top, inner.bottom - inner.top + 2 * band);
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
  RECT frame{}, inner = window->inner_rect();
  GetWindowRect(window->handle(), &frame);
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(inner.right - inner.left, 320);
  EXPECT_EQ(inner.bottom - inner.top, 240);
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
  const int band = 2 * MulDiv(kResizeBand, static_cast<int>(window->dpi()), 96);  // outside the client area
  EXPECT_EQ(limits.ptMinTrackSize.x, physical_of(420, window->dpi()) + band);
  EXPECT_EQ(limits.ptMinTrackSize.y, physical_of(680, window->dpi()) + band);
}

TEST_F(Win32ShellWindowTest, AResizableFramelessWindowIsSizedFromABandOutsideItsClientArea) {
  WindowSpec spec = spec_named("ruler");
  spec.inner_size = LogicalSize{300, 60};
  spec.transparent = true;
  spec.shadow = false;
  spec.visible = true;
  auto window = make(spec);
  ASSERT_TRUE(window);
  HWND handle = window->handle();
  const int band = MulDiv(kResizeBand, static_cast<int>(window->dpi()), 96);
  ASSERT_GT(band, 0);
  RECT client{}, frame{};
  GetClientRect(handle, &client);
  GetWindowRect(handle, &frame);
  EXPECT_EQ(client.right, physical_of(300, window->dpi()));
  EXPECT_EQ(client.bottom, physical_of(60, window->dpi()));
  POINT origin{0, 0};
  ClientToScreen(handle, &origin);
  EXPECT_EQ(origin.x - frame.left, band);
  EXPECT_EQ(origin.y - frame.top, band);
  struct Point {
    int x, y;
    LRESULT hit;
  };
  const Point points[] = {
      {frame.left, frame.top, HTTOPLEFT},
      {frame.left + 1, (frame.top + frame.bottom) / 2, HTLEFT},
      {frame.right - 1, (frame.top + frame.bottom) / 2, HTRIGHT},
      {(frame.left + frame.right) / 2, frame.top + 1, HTTOP},
      {(frame.left + frame.right) / 2, frame.bottom - 1, HTBOTTOM},
      {frame.right - 1, frame.bottom - 1, HTBOTTOMRIGHT},
      {origin.x, origin.y, HTCLIENT},  // the client area's first pixel is the page's
      {origin.x + client.right - 1, origin.y + client.bottom - 1, HTCLIENT},
  };
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), p.hit);
  }
  // A resize keeps the client area at the asked size.
  ASSERT_TRUE(window->resize(LogicalSize{500, 44}));
  GetClientRect(handle, &client);
  EXPECT_EQ(client.right, physical_of(500, window->dpi()));
  EXPECT_EQ(client.bottom, physical_of(44, window->dpi()));

  // Where the window manager draws the frame (a window with a shadow), the top band is client
  // area above the page: a non-client one would be painted as a bar.
  WindowSpec shadowed = spec_named("main");
  shadowed.inner_size = LogicalSize{300, 200};
  shadowed.visible = true;
  auto main = make(shadowed);
  ASSERT_TRUE(main);
  GetWindowRect(main->handle(), &frame);
  origin = POINT{0, 0};
  ClientToScreen(main->handle(), &origin);
  EXPECT_EQ(origin.x - frame.left, band);
  EXPECT_EQ(origin.y, frame.top);
  const RECT page = main->inner_rect();
  EXPECT_EQ(page.top, band);
  EXPECT_EQ(page.right - page.left, physical_of(300, main->dpi()));
  EXPECT_EQ(page.bottom - page.top, physical_of(200, main->dpi()));
  EXPECT_EQ(frame.bottom - frame.top, physical_of(200, main->dpi()) + 2 * band);
  // Its outer size, which keeps it on a monitor, is the whole window's, band included.
  auto outer = main->query_outer_size();
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->width, static_cast<std::uint32_t>(physical_of(300, main->dpi()) + 2 * band));
  EXPECT_EQ(outer->height, static_cast<std::uint32_t>(physical_of(200, main->dpi()) + 2 * band));
  EXPECT_EQ(SendMessageW(main->handle(), WM_NCHITTEST, 0, MAKELPARAM(origin.x + 40, origin.y + 1)), HTTOP);
  EXPECT_EQ(SendMessageW(main->handle(), WM_NCHITTEST, 0, MAKELPARAM(origin.x + 40, origin.y + band)), HTCLIENT);

  // A window that cannot be sized has no band at all.
  WindowSpec fixed = spec_named("capture");
  fixed.resizable = false;
  auto overlay = make(fixed);
  ASSERT_TRUE(overlay);
  GetClientRect(overlay->handle(), &client);
  GetWindowRect(overlay->handle(), &frame);
  EXPECT_EQ(frame.right - frame.left, client.right);
  EXPECT_EQ(frame.bottom - frame.top, client.bottom);
}

TEST(WindowFrameTest, EveryFramelessWindowThatAsksForAShadowGetsOneTransparentOrNot) {
  struct Case {
    const char* name;
    bool decorations, transparent, shadow;
    FrameDrawing drawing;
  };
  const Case cases[] = {
      {"main", false, false, true, FrameDrawing::shadow},  {"ruler settings", false, true, true, FrameDrawing::shadow},
      {"ruler", false, true, false, FrameDrawing::none},   {"overlay", false, false, false, FrameDrawing::none},
      {"framed", true, false, true, FrameDrawing::system},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowSpec spec;
    spec.decorations = c.decorations;
    spec.transparent = c.transparent;
    spec.shadow = c.shadow;
    EXPECT_EQ(frame_drawing(spec), c.drawing);
  }
}

// The frozen screen is the window's own background: on show at once, whatever its page does.
TEST_F(Win32ShellWindowTest, AWindowWithABackdropShowsItPixelForPixelFromTheStart) {
  constexpr std::uint32_t kWidth = 96, kHeight = 64;
  auto image = std::make_shared<RgbaImage>();
  image->width = kWidth;
  image->height = kHeight;
  image->pixels.resize(kWidth * kHeight * 4);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::uint8_t* pixel = &image->pixels[(y * kWidth + x) * 4];
      pixel[0] = static_cast<std::uint8_t>(x * 2);
      pixel[1] = static_cast<std::uint8_t>(y * 3);
      pixel[2] = static_cast<std::uint8_t>(255 - x);
      pixel[3] = 255;
    }
  }
  WindowSpec spec = spec_named("capture");
  spec.resizable = false;
  spec.shadow = false;
  spec.topmost = true;
  spec.background = RgbColour{17, 18, 20};
  spec.backdrop = image;
  auto window = make(spec);
  ASSERT_TRUE(window);
  EXPECT_EQ(GetWindowLongPtrW(window->handle(), GWL_STYLE) & WS_CLIPCHILDREN, 0);  // it paints under its view
  ASSERT_TRUE(window->move_to(PhysicalPosition{0, 0}));
  ASSERT_TRUE(window->resize(PhysicalSize{kWidth, kHeight}));
  ASSERT_TRUE(window->show());
  UpdateWindow(window->handle());

  HDC screen = GetDC(window->handle());
  std::vector<std::string> wrong;
  for (std::uint32_t y = 0; y < kHeight; y += 7) {
    for (std::uint32_t x = 0; x < kWidth; x += 5) {
      const std::uint8_t* pixel = &image->pixels[(y * kWidth + x) * 4];
      COLORREF seen = GetPixel(screen, static_cast<int>(x), static_cast<int>(y));
      if (seen != RGB(pixel[0], pixel[1], pixel[2]) && wrong.size() < 5) {
        wrong.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    }
  }
  ReleaseDC(window->handle(), screen);
  EXPECT_TRUE(wrong.empty()) << "first wrong pixels: " << ::testing::PrintToString(wrong);
}

}  // namespace
}  // namespace pictavo::shell::win32
