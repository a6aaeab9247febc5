#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "capture/selection.h"
#include "capture_fixture.h"

namespace pictavo::testing {
namespace {

TEST(CompleteRegion, TooSmallIsRefusedBeforeAnyLock) {
  CaptureFixture f;
  f.break_lock<CaptureState>();
  EXPECT_EQ(complete_region(f.app, RegionRect{0, 0, 1, 50}).error(), "The selection is too small");
  EXPECT_EQ(complete_region(f.app, RegionRect{0, 0, 50, 1}).error(), "The selection is too small");
  EXPECT_EQ(complete_region(f.app, RegionRect{0, 0, 2, 2}).error(), "Capture is locked");
}

TEST(CompleteRegion, NeedsACapture) {
  CaptureFixture f;
  EXPECT_EQ(complete_region(f.app, RegionRect{0, 0, 2, 2}).error(), "No active capture");
}

struct BoundsCase {
  RegionRect rect;
  bool inside;
};

class CompleteRegionBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(CompleteRegionBounds, AcceptsUpToTheEdgeAndSaturates) {
  CaptureFixture f;
  f.store_capture(1920, 30);
  auto answer = complete_region(f.app, GetParam().rect);
  if (GetParam().inside) {
    EXPECT_TRUE(answer.ok()) << answer.error();
  } else {
    EXPECT_EQ(answer.error(), "The selection falls outside the display");
    EXPECT_FALSE(f.preview());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CompleteRegionBounds,
                         ::testing::Values(BoundsCase{{1900, 0, 20, 5}, true}, BoundsCase{{1900, 0, 21, 5}, false},
                                           BoundsCase{{0, 10, 5, 20}, true}, BoundsCase{{0, 10, 5, 21}, false},
                                           BoundsCase{{4294967295u, 0, 2, 2}, false},
                                           BoundsCase{{0, 4294967295u, 2, 2}, false},
                                           BoundsCase{{0, 0, 4294967295u, 2}, false}));

TEST(CompleteRegion, CropsIntoThePreviewThenClosesTheOverlayAndOpensThePreview) {
  CaptureFixture f;
  f.store_capture(40, 30);
  {
    auto capture = f.app.get_state<CaptureState>().lock_to_change();
    (**capture)->screen_x = 1920;  // taken on the right monitor
  }
  f.app.add_window(shell::WindowSpec{.label = "capture"});

  auto answer = complete_region(f.app, RegionRect{3, 5, 4, 2});
  ASSERT_TRUE(answer.ok()) << answer.error();

  auto preview = f.preview();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->image.width, 4u);
  EXPECT_EQ(preview->image.height, 2u);
  std::vector<std::uint8_t> expected;
  for (std::uint8_t y = 5; y < 7; ++y) {
    for (std::uint8_t x = 3; x < 7; ++x) expected.insert(expected.end(), {x, y, static_cast<std::uint8_t>(x ^ y), 255});
  }
  EXPECT_EQ(preview->image.pixels, expected);
  EXPECT_EQ(preview->monitor, (os::ScreenRect{1920, 0, 1960, 30}));
  EXPECT_EQ(read_file(preview->image_path).substr(1, 3), "PNG");
  EXPECT_EQ(f.sound->played, 1);
  EXPECT_EQ(f.live().selection_width, 4u);
  EXPECT_EQ(f.live().selection_height, 2u);
  EXPECT_NE(read_file(f.settings_file()).find("\"selection_width\": 4"), std::string::npos);
  EXPECT_TRUE(f.capture()) << "the capture stays for another completion";

  // The overlay is closed and the preview opened only by the job.
  EXPECT_TRUE(f.app.window("capture"));
  EXPECT_FALSE(f.app.window("preview"));
  f.app.settle();
  EXPECT_FALSE(f.app.window("capture"));
  ASSERT_TRUE(f.app.window("preview"));
}

TEST(CompleteRegion, LaterConfirmsOfTheSameOverlayChangeNothing) {
  CaptureFixture f;
  f.store_capture(40, 30);
  f.app.add_window(shell::WindowSpec{.label = "capture"});
  ASSERT_TRUE(complete_region(f.app, RegionRect{3, 5, 4, 2}).ok());
  auto first = f.preview()->image_path;

  // A double click, or a burst of clicks while the overlay closes.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(complete_region(f.app, RegionRect{0, 0, 9, 9}).ok());
  EXPECT_EQ(f.preview()->image_path, first);
  EXPECT_EQ(f.preview()->image.width, 4u);
  EXPECT_EQ(f.sound->played, 1);
  EXPECT_EQ(f.live().selection_width, 4u);
  std::size_t written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(f.frames)) {
    written += entry.path().filename().string().starts_with("preview-") ? 1 : 0;
  }
  EXPECT_EQ(written, 1u);
  f.app.settle();
  EXPECT_EQ(f.app.jobs_run, 1u);

  // The next capture's overlay completes again.
  f.store_capture(40, 30);
  ASSERT_TRUE(complete_region(f.app, RegionRect{0, 0, 9, 9}).ok());
  EXPECT_EQ(f.preview()->image.width, 9u);
}

TEST(CompleteRegion, AFailedSettingsWriteKeepsTheOverlayButThePreviewIsAlreadyReplaced) {
  CaptureFixture f;
  f.store_capture(40, 30);
  f.store_preview_image(2, 2);
  f.app.add_window(shell::WindowSpec{.label = "capture"});
  f.break_settings_folder();

  auto answer = complete_region(f.app, RegionRect{0, 0, 10, 10});
  ASSERT_FALSE(answer.ok());
  EXPECT_THAT(answer.error(), ::testing::HasSubstr("(os error 20)"));
  f.app.settle();
  EXPECT_EQ(f.app.jobs_run, 0u);
  EXPECT_TRUE(f.app.window("capture"));
  EXPECT_FALSE(f.app.window("preview"));
  EXPECT_EQ(f.preview()->image.width, 10u);
  EXPECT_EQ(f.sound->played, 1);

  // Completing again on the same capture writes a second preview image.
  auto first = f.preview()->image_path;
  (void)complete_region(f.app, RegionRect{0, 0, 12, 10});
  EXPECT_NE(f.preview()->image_path, first);
  EXPECT_EQ(f.preview()->image.width, 12u);
}

TEST(CompleteRegion, ABrokenPreviewLockIsTheAnswer) {
  CaptureFixture f;
  f.store_capture(40, 30);
  f.break_lock<PreviewState>();
  EXPECT_EQ(complete_region(f.app, RegionRect{0, 0, 10, 10}).error(), "Preview is locked");
  EXPECT_EQ(f.sound->played, 0);
}

TEST(FinishCaptureJob, AFailedPreviewWindowGoesToStandardErrorAndShowsMain) {
  CaptureFixture f;
  f.app.add_window(shell::WindowSpec{.label = "main", .visible = false});
  f.app.failing.insert("create_window");
  ::testing::internal::CaptureStderr();
  finish_capture_job(f.app);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Pictavo preview: shell operation failed\n");
  EXPECT_TRUE(f.app.window("main")->record.visible);
}

TEST(GetCapture, Refusals) {
  CaptureFixture f;
  EXPECT_EQ(get_capture(f.app).error(), "No active capture");
  f.break_lock<CaptureState>();
  EXPECT_EQ(get_capture(f.app).error(), "Capture is locked");
  f.break_settings_lock();
  EXPECT_EQ(get_capture(f.app).error(), "Settings are locked");
}

TEST(GetCapture, WaitsForTheCaptureBeingStoredAndNeverAnswersTheOneBefore) {
  CaptureFixture f;
  f.store_capture(4, 4);  // the earlier capture
  std::promise<Status> store;
  f.app.get_state<CaptureState>().pending.begin(store.get_future().share());
  auto answer = std::async(std::launch::async, [&f] { return get_capture(f.app); });
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  {
    auto lock = f.app.get_state<CaptureState>().lock_to_change();
    (**lock)->image_path = f.frames / "capture-1-3.bmp";
  }
  store.set_value({});
  auto info = answer.get();
  ASSERT_TRUE(info.ok()) << info.error();
  EXPECT_EQ(info->image_path, f.frames / "capture-1-3.bmp");
}

TEST(GetCapture, AnswersTheErrorOfAStoreThatFailed) {
  CaptureFixture f;
  f.store_capture(4, 4);
  std::promise<Status> store;
  store.set_value(make_error("No space left on device (os error 28)"));
  f.app.get_state<CaptureState>().pending.begin(store.get_future().share());
  EXPECT_EQ(get_capture(f.app).error(), "No space left on device (os error 28)");
}

}  // namespace
}  // namespace pictavo::testing
