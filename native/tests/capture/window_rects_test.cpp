/*
 * Checks that clip_window_rects cuts each listed window to the monitor, gives its position
 * relative to the monitor's top-left corner, and drops a window when its clipped width or height
 * is under 40. A parameterized table covers the edges, other monitors, negative monitor origins
 * and the int32 extremes. A second test checks that the kept windows keep their list order and
 * titles.
 */
#include <gtest/gtest.h>

#include "capture/window_rects.h"

namespace pictavo {
namespace {

struct ClipCase {
  const char* name;
  os::ScreenRect monitor;
  os::ScreenRect window;
  // An empty value means the window must be dropped. The title is left empty here because the test
  // fills it in.
  std::optional<WindowRect> expected;  // without title
};

class ClipWindowRects : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipWindowRects, ClipsToTheMonitorOrDrops) {
  const ClipCase& c = GetParam();
  // Each case lists one window titled "Editor", so at most one rectangle can come back.
  auto out = clip_window_rects({os::ListedWindow{c.window, "Editor"}}, c.monitor);
  if (!c.expected) {
    EXPECT_TRUE(out.empty());
    return;
  }
  ASSERT_EQ(out.size(), 1u);
  WindowRect expected = *c.expected;
  expected.title = "Editor";
  EXPECT_EQ(out[0], expected);
}

constexpr os::ScreenRect kPrimary{0, 0, 1920, 1080};
// The rects are given as left, top, right, bottom, so this monitor is 1280 by 1024 and lies left
// of and above the primary one.
constexpr os::ScreenRect kLeftOfPrimary{-1280, -200, 0, 824};

// Worked example for negative_origin_spanning: the window spans -100..600, which is clipped to
// -100..0, giving width 100 and x = -100 - (-1280) = 1180. Its top is 0 - (-200) = 200. For
// width_39_dropped, 1920 - 1881 = 39 falls under the minimum of 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipWindowRects,
    ::testing::Values(
        ClipCase{"inside", kPrimary, {100, 50, 900, 650}, WindowRect{100, 50, 800, 600, ""}},
        ClipCase{"over_right_edge", kPrimary, {1800, 10, 2100, 400}, WindowRect{1800, 10, 120, 390, ""}},
        ClipCase{"over_top_left", kPrimary, {-30, -20, 300, 200}, WindowRect{0, 0, 300, 200, ""}},
        ClipCase{"width_39_dropped", kPrimary, {1881, 0, 2500, 500}, std::nullopt},
        ClipCase{"width_40_kept", kPrimary, {1880, 0, 2500, 500}, WindowRect{1880, 0, 40, 500, ""}},
        ClipCase{"height_39_dropped", kPrimary, {0, 1041, 500, 1200}, std::nullopt},
        ClipCase{"height_40_kept", kPrimary, {0, 1040, 500, 1200}, WindowRect{0, 1040, 500, 40, ""}},
        ClipCase{"on_another_monitor", kPrimary, {-1000, 100, -200, 700}, std::nullopt},
        ClipCase{"parked_far_off", kPrimary, {-32000, -32000, -31840, -31970}, std::nullopt},
        ClipCase{
            "negative_origin_relative", kLeftOfPrimary, {-1200, -150, -400, 450}, WindowRect{80, 50, 800, 600, ""}},
        ClipCase{"negative_origin_spanning", kLeftOfPrimary, {-100, 0, 600, 300}, WindowRect{1180, 200, 100, 300, ""}},
        ClipCase{"extreme_edges_do_not_wrap",
                 kPrimary,
                 {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                 WindowRect{0, 0, 1920, 1080, ""}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ClipWindowRectsOrder, KeepsTheOrderAndTitlesOfTheKeptWindows) {
  std::vector<os::ListedWindow> listed{
      {{10, 10, 500, 500}, "top"}, {{0, 0, 20, 20}, "tiny"}, {{100, 100, 800, 800}, "below"}};
  auto out = clip_window_rects(listed, kPrimary);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].title, "top");
  EXPECT_EQ(out[1].title, "below");
}

}  // namespace
}  // namespace pictavo
