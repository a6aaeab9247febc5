#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ruler/panel_position.h"

namespace pictavo {
namespace {

using shell::MonitorInfo;
using shell::PhysicalPosition;

TEST(PanelPosition, RoundsHalfAwayFromZeroAndSaturates) {
  struct Row {
    double value;
    std::int32_t expected;
  };
  const Row rows[] = {
      {15.45, 15},        {2.5, 3},
      {-2.5, -3},         {-0.4, 0},
      {1e12, 2147483647}, {-1e12, -2147483647 - 1},
      {std::nan(""), 0},  {std::numeric_limits<double>::infinity(), 2147483647},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(round_to_i32(row.value), row.expected);
  }
}

TEST(PanelPosition, SitsTwelvePixelsPastTheScaledClick) {
  auto at = panel_position(10.3, 20.0, {100, 200}, 1.5, std::nullopt);
  EXPECT_EQ(at.x, 127);
  EXPECT_EQ(at.y, 242);
}

TEST(PanelPosition, StaysOnTheRulersMonitor) {
  MonitorInfo right_monitor{{1920, 0}, {1920, 1080}, 1.0};
  // A click near the right end of a ruler that touches the monitor's right edge.
  auto at = panel_position(810, 40, {3840 - 820, 500}, 1.0, right_monitor);
  EXPECT_EQ(at.x, 3840 - 330);
  EXPECT_EQ(at.y, 552);

  // At scale 2 the panel is 660 x 872 physical pixels.
  auto low = panel_position(10, 300, {2000, 800}, 2.0, right_monitor);
  EXPECT_EQ(low.x, 2000 + 20 + 12);
  EXPECT_EQ(low.y, 1080 - 872);

  // Left of and above the monitor: its top-left corner.
  auto before = panel_position(-500, -500, {1920, 0}, 1.0, right_monitor);
  EXPECT_EQ(before.x, 1920);
  EXPECT_EQ(before.y, 0);
}

// A window with a sizing band around its page is kept on the monitor by its whole size.
TEST(PanelPosition, AKnownOuterSizeKeepsTheWholeWindowOnTheMonitor) {
  MonitorInfo right_monitor{{1920, 0}, {1920, 1080}, 1.0};
  const shell::PhysicalSize outer{330 + 12, 436 + 6};  // a 6-pixel band left, right and below
  auto at = panel_position(810, 900, {3840 - 820, 100}, 1.0, right_monitor, outer);
  EXPECT_EQ(at.x, 3840 - 342);
  EXPECT_EQ(at.y, 1080 - 442);
  // Away from the edges it changes nothing.
  auto inside = panel_position(10, 20, {2000, 100}, 1.0, right_monitor, outer);
  EXPECT_EQ(inside.x, 2000 + 10 + 12);
  EXPECT_EQ(inside.y, 100 + 20 + 12);
}

TEST(PanelPosition, AMonitorSmallerThanThePanelGetsItAtItsLeftAndTopEdges) {
  MonitorInfo small{{-300, 50}, {300, 400}, 1.0};
  auto at = panel_position(100, 100, {-250, 60}, 1.0, small);
  EXPECT_EQ(at.x, -300);
  EXPECT_EQ(at.y, 50);
}

TEST(PanelPosition, NoMonitorLeavesItUnclamped) {
  auto at = panel_position(5000, 0, {0, 0}, 1.0, std::nullopt);
  EXPECT_EQ(at.x, 5012);
}

TEST(PanelPosition, ExtremeRulerPositionsSaturateInsteadOfWrapping) {
  auto at = panel_position(1e9, 1e9, {2147483000, 2147483000}, 4.0, std::nullopt);
  EXPECT_EQ(at.x, 2147483647);
  EXPECT_EQ(at.y, 2147483647);
}

}  // namespace
}  // namespace pictavo
