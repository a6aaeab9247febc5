// The GDI screen under Wine against the X server's own pixels: a window painted with a known
// pattern is copied with BitBlt and read back from X by ImageMagick, and both must match.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "os/screen.h"
#include "os/windows/wine_desktop.h"

namespace pictavo {
namespace {

using namespace std::chrono_literals;
using wine_test::PaintedWindow;

// Every channel differs between neighbours and from the others, so a swapped or shifted
// channel shows.
std::uint32_t test_pattern(int x, int y) {
  const auto r = static_cast<std::uint32_t>((x * 7 + 11) & 0xFF);
  const auto g = static_cast<std::uint32_t>((y * 13 + 5) & 0xFF);
  const auto b = static_cast<std::uint32_t>(((x ^ y) * 3 + 101) & 0xFF);
  return (r << 16) | (g << 8) | b;
}

bool shows_pattern(const RgbaImage& image) {
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
      const std::uint32_t want = test_pattern(static_cast<int>(x), static_cast<int>(y));
      if (p[0] != (want >> 16 & 0xFF) || p[1] != (want >> 8 & 0xFF) || p[2] != (want & 0xFF) || p[3] != 255) {
        return false;
      }
    }
  }
  return true;
}

// The X server's pixels of the rectangle, as RGB bytes.
std::vector<std::uint8_t> x_server_pixels(const os::ScreenRect& r) {
  const wine_test::HostFile file = wine_test::host_temp_file("root.rgb");
  const std::string geometry = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                               std::to_string(r.left) + "+" + std::to_string(r.top);
  if (wine_test::run_host_command("import -window root -crop " + geometry + " -depth 8 rgb:" + file.unix_path, 60s) !=
      0) {
    return {};
  }
  std::ifstream in(std::filesystem::path(file.windows_path), std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(std::filesystem::path(file.windows_path));
  return bytes;
}

TEST(GdiScreen, CopyOfAPaintedWindowEqualsTheXServersPixelsWithAlpha255) {
  auto screen = os::make_system_screen();
  const os::ScreenRect area{120, 90, 120 + 96, 90 + 72};
  PaintedWindow window({L"Pictavo pattern", RECT{area.left, area.top, area.right, area.bottom}, test_pattern});
  ASSERT_NE(window.handle(), nullptr);

  // Painting reaches the X server in its own time: wait until the copy shows the pattern.
  RgbaImage copy;
  const bool painted = wine_test::wait_until(
      [&] {
        auto taken = screen->copy_area(area, {});
        if (!taken) return false;
        copy = std::move(taken).value();
        return shows_pattern(copy);
      },
      60s);
  ASSERT_EQ(copy.width, 96u);
  ASSERT_EQ(copy.height, 72u);
  ASSERT_EQ(copy.pixels.size(), std::size_t{96} * 72 * 4);
  EXPECT_TRUE(painted) << "the copy never showed the painted pattern";

  const std::vector<std::uint8_t> x_pixels = x_server_pixels(area);
  ASSERT_EQ(x_pixels.size(), std::size_t{96} * 72 * 3) << "ImageMagick could not read the X screen";
  std::size_t differing = 0;
  for (std::size_t i = 0; i < std::size_t{96} * 72; ++i) {
    for (std::size_t c = 0; c < 3; ++c) differing += copy.pixels[i * 4 + c] != x_pixels[i * 3 + c];
  }
  EXPECT_EQ(differing, 0u);
}

TEST(GdiScreen, MonitorUnderThePointerIsCopiedWhole) {
  auto screen = os::make_system_screen();
  auto pointer = screen->pointer_position();
  ASSERT_TRUE(pointer) << pointer.error();
  auto monitor = screen->monitor_at(*pointer);
  ASSERT_TRUE(monitor) << monitor.error();
  EXPECT_LE(monitor->left, pointer->x);
  EXPECT_LT(pointer->x, monitor->right);
  EXPECT_LE(monitor->top, pointer->y);
  EXPECT_LT(pointer->y, monitor->bottom);
  // A point far off every monitor still gives the nearest one.
  auto nearest = screen->monitor_at({-100000, -100000});
  ASSERT_TRUE(nearest) << nearest.error();
  EXPECT_EQ(*nearest, *monitor);

  auto copy = screen->copy_area(*monitor, {});
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ(copy->width, static_cast<std::uint32_t>(monitor->right - monitor->left));
  EXPECT_EQ(copy->height, static_cast<std::uint32_t>(monitor->bottom - monitor->top));
  ASSERT_EQ(copy->pixels.size(), std::size_t{copy->width} * copy->height * 4);
  std::size_t opaque = 0;
  for (std::size_t i = 3; i < copy->pixels.size(); i += 4) opaque += copy->pixels[i] == 255;
  EXPECT_EQ(opaque, std::size_t{copy->width} * copy->height);
  screen->flush_composition();
}

TEST(GdiScreen, AnEmptyAreaIsRefused) {
  auto screen = os::make_system_screen();
  auto copy = screen->copy_area({10, 10, 10, 50}, {});
  ASSERT_FALSE(copy);
  EXPECT_EQ(copy.error(), "The display has invalid dimensions");
}

const os::ListedWindow* find_titled(const std::vector<os::ListedWindow>& windows, const std::string& title) {
  for (const auto& window : windows) {
    if (window.title == title) return &window;
  }
  return nullptr;
}

TEST(GdiScreen, WindowListHoldsVisibleTitledWindowsTopmostFirst) {
  auto screen = os::make_system_screen();
  auto blank = [](int, int) { return 0x204060u; };
  PaintedWindow lower({L"Pictavo lower", RECT{300, 200, 460, 330}, blank});
  PaintedWindow upper({L"Pictavo upper \u00e9\U0001F600", RECT{340, 240, 520, 400}, blank});
  PaintedWindow hidden({L"Pictavo hidden", RECT{10, 10, 200, 200}, blank, false});
  PaintedWindow untitled({L"", RECT{20, 20, 220, 220}, blank});
  SetWindowPos(upper.handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  const auto windows = screen->list_windows();
  const os::ListedWindow* found_lower = find_titled(windows, "Pictavo lower");
  const os::ListedWindow* found_upper = find_titled(windows, "Pictavo upper \xC3\xA9\xF0\x9F\x98\x80");
  ASSERT_NE(found_lower, nullptr);
  ASSERT_NE(found_upper, nullptr) << "the title is read as UTF-16 and given as UTF-8";
  EXPECT_LT(found_upper, found_lower) << "topmost first";
  EXPECT_EQ(found_lower->rect, (os::ScreenRect{300, 200, 460, 330}));
  EXPECT_EQ(found_upper->rect, (os::ScreenRect{340, 240, 520, 400}));
  EXPECT_EQ(find_titled(windows, "Pictavo hidden"), nullptr);
  for (const auto& window : windows) EXPECT_FALSE(window.title.empty());
}

}  // namespace
}  // namespace pictavo
