#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "capture/capture_flow.h"
#include "capture/preview.h"
#include "capture/saving.h"
#include "capture/selection.h"
#include "capture_fixture.h"

namespace pictavo::testing {
namespace {

bool on_disk(const std::filesystem::path& path) { return std::filesystem::exists(path); }

std::filesystem::path capture_path(CaptureFixture& f) { return f.capture()->image_path; }

void close_window(CaptureFixture& f, const char* label) {
  auto window = f.app.window(label);
  ASSERT_TRUE(window) << label;
  (void)window->close();
  f.app.settle();
}

TEST(FrameFiles, AReplacedFrameStaysWhileItsOverlayStandsAndGoesWithIt) {
  CaptureFixture f;
  ASSERT_TRUE(capture_for_tool(f.app, "region").ok());
  const std::filesystem::path first = capture_path(f);
  ASSERT_TRUE(get_capture(f.app).ok());  // the overlay's page loads it

  // The next capture, with the first overlay still open until the job's close is delivered.
  Status status;
  std::thread job([&] { status = capture_for_tool(f.app, "variable"); });
  ASSERT_TRUE(f.app.wait_for_posted_close(std::chrono::seconds(30)));
  for (int i = 0; i < 3000 && capture_path(f) == first; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_NE(capture_path(f), first) << "the new capture was never stored";
  EXPECT_TRUE(on_disk(first)) << "gone while its overlay could still load it";
  f.app.deliver_posted();
  job.join();
  ASSERT_TRUE(status.ok()) << status.error();
  f.app.run_jobs();
  const std::filesystem::path second = capture_path(f);
  EXPECT_FALSE(on_disk(first));
  EXPECT_TRUE(on_disk(second));

  // The capture in use keeps its file after its overlay has gone.
  ASSERT_TRUE(get_capture(f.app).ok());
  close_window(f, "capture");
  EXPECT_TRUE(on_disk(second));
  EXPECT_EQ(f.files_in(f.frames), std::vector<std::filesystem::path>{second});
}

TEST(FrameFiles, AFrameNoPageAskedForGoesOnceAPageIsAnsweredANewerOne) {
  CaptureFixture f;
  ASSERT_TRUE(capture_for_tool(f.app, "color").ok());
  const std::filesystem::path first = capture_path(f);
  close_window(f, "capture");  // before its page asked
  ASSERT_TRUE(capture_for_tool(f.app, "color").ok());
  f.app.settle();
  EXPECT_TRUE(on_disk(first)) << "a page answered before the new record may still load it";
  ASSERT_TRUE(get_capture(f.app).ok());
  f.app.run_jobs();
  EXPECT_FALSE(on_disk(first));
  EXPECT_EQ(f.files_in(f.frames), std::vector<std::filesystem::path>{capture_path(f)});
}

TEST(FrameFiles, OverlaysReplacedBeforeTheirPagesAskKeepNoMoreThanTheNewestFrames) {
  CaptureFixture f;
  // Tools switched faster than the overlay pages load: each overlay goes before its page asks.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(capture_for_tool(f.app, i % 2 ? "color" : "region").ok());
    close_window(f, "capture");
    f.app.run_jobs();
  }
  EXPECT_EQ(f.files_in(f.frames), std::vector<std::filesystem::path>{capture_path(f)});
}

TEST(FrameFiles, AFrameThatCannotBeStoredGoes) {
  CaptureFixture f;
  f.break_lock<CaptureState>();
  ::testing::internal::CaptureStderr();
  launch_tool(f.app, "region");
  f.app.settle();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Pictavo: Capture is locked\n");
  EXPECT_TRUE(f.files_in(f.frames).empty());
}

// Writes and stores a preview as the two finishing steps do.
std::filesystem::path new_preview(CaptureFixture& f) {
  RgbaImage image;
  image.width = 2;
  image.height = 2;
  image.pixels.assign(16, 90);
  auto path = write_preview_image(f.app, image);
  EXPECT_TRUE(path.ok()) << path.error();
  Status stored = store_preview(f.app, image, *path, std::nullopt);
  EXPECT_TRUE(stored.ok()) << stored.error();
  return *path;
}

// The preview window is opened, or reloaded, and its page asks for the preview.
void show_preview(CaptureFixture& f) {
  ASSERT_TRUE(open_preview_window(f.app).ok());
  ASSERT_TRUE(get_preview(f.app).ok());
  f.app.run_jobs();
}

TEST(PreviewFiles, APreviewStaysWhileThePreviewPageMayLoadItAndGoesWithTheWindow) {
  CaptureFixture f;
  const std::filesystem::path first = new_preview(f);
  show_preview(f);
  const std::filesystem::path second = new_preview(f);
  f.app.run_jobs();
  EXPECT_TRUE(on_disk(first)) << "the page has not been answered the second yet";
  show_preview(f);
  EXPECT_FALSE(on_disk(first));
  EXPECT_TRUE(on_disk(second));

  // A preview window opens only for a newer preview: once closed, nothing asks for this one.
  close_window(f, "preview");
  EXPECT_FALSE(on_disk(second));
  EXPECT_TRUE(f.files_in(f.frames).empty());
  auto saved = save_preview(f.app, "png", false);
  EXPECT_TRUE(saved.ok()) << "saving reads the record's pixels: " << saved.error();
}

TEST(PreviewFiles, APreviewStoredAsTheWindowClosesWaitsForTheNextWindow) {
  CaptureFixture f;
  const std::filesystem::path first = new_preview(f);
  show_preview(f);
  const std::filesystem::path second = new_preview(f);
  close_window(f, "preview");
  EXPECT_FALSE(on_disk(first));
  EXPECT_TRUE(on_disk(second)) << "the window about to open for it would find nothing";
  show_preview(f);
  EXPECT_TRUE(on_disk(second));
  EXPECT_EQ(f.files_in(f.frames), std::vector<std::filesystem::path>{second});
}

TEST(PreviewFiles, APreviewThatCannotBeStoredGoes) {
  CaptureFixture f;
  RgbaImage image;
  image.width = 2;
  image.height = 2;
  image.pixels.assign(16, 90);
  auto path = write_preview_image(f.app, image);
  ASSERT_TRUE(path.ok());
  f.break_lock<PreviewState>();
  EXPECT_EQ(store_preview(f.app, image, *path, std::nullopt).error(), "Preview is locked");
  EXPECT_TRUE(on_disk(*path)) << "removed on the caller's thread";
  f.app.run_jobs();
  EXPECT_FALSE(on_disk(*path));
}

}  // namespace
}  // namespace pictavo::testing
