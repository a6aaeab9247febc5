#include "base/monitor_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace pictavo {
namespace {

// An ultrawide split in two, and a smaller monitor left of it, above the origin's row.
const PixelRect kLeft{0, 0, 1920, 1080};
const PixelRect kRight{1920, 0, 3840, 1080};
const PixelRect kSide{-1280, -300, 0, 724};
const std::vector<PixelRect> kMonitors{kLeft, kRight, kSide};

TEST(MonitorChoice, APointGoesToTheMonitorHoldingIt_ElseTheNearest) {
  struct Row {
    std::int32_t x, y;
    PixelRect expected;
    const char* what;
  };
  const std::vector<Row> rows{
      {1919, 500, kLeft, "the last column of the left half"},
      {1920, 500, kRight, "the first column of the right half"},
      {-1, 723, kSide, "the side monitor's last row"},
      {-1, 900, kLeft, "below the side monitor, one column left of the left half"},
      {5000, 2000, kRight, "off every monitor, down and right"},
      {-2000, -900, kSide, "off every monitor, up and left"},
  };
  for (const Row& row : rows) EXPECT_EQ(monitor_nearest_point(kMonitors, row.x, row.y), row.expected) << row.what;
  EXPECT_EQ(monitor_nearest_point({}, 0, 0), std::nullopt);
}

TEST(MonitorChoice, AWindowGoesToTheMonitorItOverlapsMost_ElseTheOneNearestItsCentre) {
  struct Row {
    PixelRect area;
    PixelRect expected;
    const char* what;
  };
  for (const Row& row : std::vector<Row>{
           {{1700, 300, 2520, 378}, kRight, "220 px on the left half, 600 on the right"},
           {{1100, 300, 1920, 378}, kLeft, "touching the split from the left"},
           {{1500, 0, 2340, 10}, kLeft, "exactly half on each: the first listed"},
           {{-100, 600, 100, 800}, kLeft, "over the side monitor's lower edge: more of it lies on the left"},
           {{3000, 1100, 3820, 1178}, kRight, "below the right half, off every monitor"},
           {{-4000, 100, -3000, 200}, kSide, "far left of every monitor"},
           {{-1281, -900, -1, -800}, kSide, "above the side monitor"}}) {
    EXPECT_EQ(monitor_of_area(kMonitors, row.area), row.expected) << row.what;
  }
  EXPECT_EQ(monitor_of_area({}, kLeft), std::nullopt);
}

TEST(MonitorChoice, ACentredAreaSitsInTheMiddleOfItsMonitor_OrAtItsEdgeWhenTooLarge) {
  struct Row {
    PixelRect monitor;
    std::int32_t width, height;
    PixelRect expected;
    const char* what;
  };
  for (const Row& row : std::vector<Row>{
           {kRight, 460, 700, {2650, 190, 3110, 890}, "the main window on the right half"},
           {kSide, 820, 78, {-1050, 173, -230, 251}, "the ruler on a monitor left of and above the origin"},
           {kLeft, 821, 79, {549, 500, 1370, 579}, "odd leftovers round down"},
           {kLeft, 2000, 700, {0, 190, 2000, 890}, "too wide: from the left edge, still centred down"},
           {kSide, 1280, 1100, {-1280, -300, 0, 800}, "as wide as the monitor and too tall"}}) {
    EXPECT_EQ(centred_on(row.monitor, row.width, row.height), row.expected) << row.what;
  }
}

}  // namespace
}  // namespace pictavo
