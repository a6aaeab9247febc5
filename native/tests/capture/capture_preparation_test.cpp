#include "capture/capture_preparation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "capture/capture_flow.h"
#include "capture_fixture.h"

namespace pictavo::testing {
namespace {

bool logged(CaptureFixture& f, const std::string& entry) {
  return std::find(f.app.log.begin(), f.app.log.end(), entry) != f.app.log.end();
}

TEST(CapturePreparation, MakesReadyTheMonitorUnderThePointerAndTheFirstCaptureUsesIt) {
  CaptureFixture f;
  // The monitor right of the primary one, as the screen chose it for the pointer.
  f.screen->pointer = os::ScreenPoint{100, 30};
  f.screen->monitor = os::ScreenRect{64, 0, 104, 30};
  prepare_capture(f.app);
  EXPECT_EQ(f.screen->prepared, (std::vector<os::ScreenRect>{{64, 0, 104, 30}}));
  EXPECT_TRUE(f.screen->copies.empty());
  auto& frames = *f.app.get_state<CaptureState>().frames;
  EXPECT_EQ(frames.spare_bytes(), std::size_t{40} * 30 * 4);
  EXPECT_TRUE(logged(f, "prepare_backdrop 40x30"));

  // The first capture converts into the prepared frame, which it then holds.
  ASSERT_TRUE(capture_for_tool(f.app, "region").ok());
  ASSERT_EQ(f.screen->offered.size(), 1u);
  EXPECT_NE(f.screen->offered[0], nullptr);
  EXPECT_EQ(f.capture()->image->pixels.data(), f.screen->offered[0]);
  EXPECT_EQ(frames.spare_bytes(), 0u);
}

TEST(CapturePreparation, WithoutAPointerOrAMonitorNothingIsPrepared) {
  for (int failing : {0, 1, 2}) {
    CaptureFixture f;
    if (failing == 0) f.screen->pointer = make_error("Cursor position: no pointer");
    if (failing == 1) f.screen->monitor = make_error("Could not find the active display");
    if (failing == 2) f.screen->monitor = os::ScreenRect{10, 10, 10, 40};  // no width
    prepare_capture(f.app);
    EXPECT_TRUE(f.screen->prepared.empty()) << failing;
    EXPECT_EQ(f.app.get_state<CaptureState>().frames->spare_bytes(), 0u) << failing;
    EXPECT_TRUE(f.app.log.empty()) << failing;
  }
}

}  // namespace
}  // namespace pictavo::testing
