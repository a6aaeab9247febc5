/*
 * Exercises the capture flow against CaptureFixture: start_tool's refusal of unknown names and
 * launch_tool's one-capture-at-a-time rule. The overlay tools hide the app's windows, freeze the
 * monitor into the capture record and cover it with an overlay. The full-screen tool becomes the
 * preview instead. Window steps are checked through the fake app's log, and copies and pixel
 * buffers through the fake screen. Failures are checked by the single stderr line they print and
 * by the main window coming back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "capture/capture_flow.h"
#include "capture/overlay_window.h"
#include "capture_fixture.h"

namespace pictavo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Failing jobs print to stderr; capturing it lets a test assert on the exact line or on silence.
std::string run_capturing_stderr(CaptureFixture& f) {
  ::testing::internal::CaptureStderr();
  f.app.run_jobs();
  return ::testing::internal::GetCapturedStderr();
}

class UnknownTool : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownTool, IsRefusedAndNothingIsHidden) {
  CaptureFixture f;
  f.app.add_window(shell::WindowSpec{.label = "main"});
  auto answer = start_tool(f.app, GetParam());
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "Unknown tool");
  // Even after settling no job has run and no window was touched, so a refusal leaves the app as
  // it was.
  f.app.settle();
  EXPECT_EQ(f.app.jobs_run, 0u);
  EXPECT_TRUE(f.app.log.empty());
}

// Matching is exact: another case, a trailing space or the empty name all count as unknown.
INSTANTIATE_TEST_SUITE_P(Names, UnknownTool, ::testing::Values("ruler", "Full", "", "region ", "REGION"));

TEST(StartTool, AnswersBeforeAnythingIsCaptured) {
  CaptureFixture f;
  // The answer comes while the capture is only queued; the copy happens when run_jobs takes the
  // job.
  ASSERT_TRUE(start_tool(f.app, "magnifier").ok());
  EXPECT_TRUE(f.screen->copies.empty());
  f.app.run_jobs();
  EXPECT_EQ(f.app.jobs_run, 1u);
  EXPECT_EQ(f.screen->copies.size(), 1u);
}

TEST(LaunchTool, RunsOneCaptureAtATime) {
  CaptureFixture f;
  // A double press, the tray and a page all asking while the first capture is on its way.
  for (const char* tool : {"region", "region", "full", "window"}) launch_tool(f.app, tool);
  f.app.run_jobs();
  // Four requests give one job and one copy, and the overlay's page names the first tool asked
  // for.
  EXPECT_EQ(f.app.jobs_run, 1u);
  EXPECT_EQ(f.screen->copies.size(), 1u);
  ASSERT_TRUE(f.app.window("capture"));
  EXPECT_EQ(f.app.window("capture")->record.spec.page, "overlay.html?mode=region");

  // Once its overlay is up, the next request captures again, also after a failed capture.
  f.screen->pointer = make_error("Cursor position: no pointer");
  launch_tool(f.app, "full");
  (void)run_capturing_stderr(f);
  f.screen->pointer = os::ScreenPoint{1, 1};
  launch_tool(f.app, "full");
  f.app.run_jobs();
  EXPECT_EQ(f.app.jobs_run, 3u);
  EXPECT_TRUE(f.preview());
}

TEST(OverlayCapture, HidesOurWindowsFreezesTheMonitorAndCoversIt) {
  CaptureFixture f;
  f.app.add_window(shell::WindowSpec{.label = "main"});
  f.app.add_window(shell::WindowSpec{.label = "preview"});
  f.app.add_window(shell::WindowSpec{.label = "ruler"});
  // A monitor left of and above the primary one.
  f.screen->monitor = os::ScreenRect{-64, -10, 0, 38};
  f.screen->windows = {{{-60, -8, 0, 60}, "Top"}, {{-64, -10, -30, 38}, "Narrow"}, {{-50, -5, -5, 45}, "Below"}};

  launch_tool(f.app, "window");
  std::string errors = run_capturing_stderr(f);
  EXPECT_EQ(errors, "");

  // The order matters. Main loses its taskbar entry first, and each of our windows is minimized
  // and then hidden. The flow waits for them to leave the screen, and only then is the backdrop
  // prepared and the overlay created, placed, sized in physical pixels, shown and focused. The
  // ruler is never touched.
  EXPECT_THAT(f.app.log, ElementsAre("main: set_taskbar_hidden on", "main: minimize", "main: hide", "preview: minimize",
                                     "preview: hide", "wait_until_off_screen main preview", "prepare_backdrop 64x48",
                                     "create_window capture overlay.html?mode=window", "capture: move_to -64,-10",
                                     "capture: resize 64x48 physical", "capture: show", "capture: focus"));
  // One flush and a single copy, and that copy covers exactly the monitor.
  EXPECT_EQ(f.screen->flushes, 1);
  ASSERT_EQ(f.screen->copies.size(), 1u);
  EXPECT_EQ(f.screen->copies[0], (os::ScreenRect{-64, -10, 0, 38}));
  // Main and preview are left out of screen copies; the new overlay gets square corners.
  auto handle = [&](const char* label) { return FakeWindowEffects::handle_of(f.app.window(label).get()); };
  EXPECT_EQ(f.fakes.window_effects->calls,
            (std::vector<std::string>{"exclude " + handle("main"), "exclude " + handle("preview"),
                                      "corners " + handle("capture") + " square"}));

  auto overlay = f.app.window("capture");
  ASSERT_TRUE(overlay);
  const shell::WindowSpec& spec = overlay->record.spec;
  EXPECT_EQ(spec.title, "Pictavo");
  // The spec creates the overlay hidden, undecorated and without an inner size. The later resize
  // and show steps in the log make it visible.
  EXPECT_FALSE(spec.visible);
  EXPECT_TRUE(spec.taskbar_hidden);
  EXPECT_TRUE(spec.topmost);
  EXPECT_FALSE(spec.decorations || spec.shadow || spec.resizable || spec.maximizable || spec.transparent ||
               spec.centered);
  EXPECT_FALSE(spec.inner_size || spec.min_inner_size);
  EXPECT_TRUE(overlay->record.visible);
  EXPECT_TRUE(f.app.window("ruler")->record.spec.visible);

  auto capture = f.capture();
  ASSERT_TRUE(capture);
  // The overlay shows the stored pixels themselves until its page has drawn them.
  EXPECT_EQ(spec.backdrop, capture->image);
  EXPECT_EQ(capture->screen_x, -64);
  EXPECT_EQ(capture->screen_y, -10);
  EXPECT_EQ(capture->image->width, 64u);
  EXPECT_EQ(capture->image->height, 48u);
  // Pixel (0, 0) of the image is the monitor's corner (-64, -10).
  EXPECT_EQ(capture->image->pixels[0], screen_red(-64));
  EXPECT_EQ(capture->image->pixels[1], screen_green(-10));
  ASSERT_EQ(capture->windows.size(), 2u);
  // Windows become monitor-relative x, y, width, height clipped to the monitor: Top's left -60
  // gives x 4, and its bottom 60 is cut at 38 for a height of 46. Narrow is not listed.
  EXPECT_EQ(capture->windows[0], (WindowRect{4, 2, 60, 46, "Top"}));
  EXPECT_EQ(capture->windows[1], (WindowRect{14, 5, 45, 43, "Below"}));

  std::string name = capture->image_path.filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex("capture-4321-[0-9]+\\.bmp"))) << name;  // the fake's process id
  EXPECT_EQ(capture->image_path.parent_path(), f.frames);
  std::string bmp = read_file(capture->image_path);
  // A 122-byte header, then 64 * 48 * 4 = 12288 bytes of pixels, so the frame is stored at four
  // bytes a pixel.
  EXPECT_EQ(bmp.size(), 122u + 64 * 48 * 4);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // An overlay capture leaves the preview empty and plays no sound.
  EXPECT_FALSE(f.preview());
  EXPECT_EQ(f.sound->played, 0);
}

TEST(FullScreenCapture, ThePauseStartsOnlyOnceTheHiddenWindowsAreOffScreen) {
  CaptureFixture f;
  for (const char* label : {"ruler", "capture", "preview", "main"}) f.app.add_window(shell::WindowSpec{.label = label});
  std::vector<std::string> log_at_flush;
  // on_flush records the log as it stands at the flush, so the expectation below shows the hiding
  // and the wait came first.
  f.screen->on_flush = [&] { log_at_flush = f.app.log; };
  // The windows were added ruler, capture, preview, main, yet they are hidden main, preview,
  // capture, so the flow keeps its own order.
  ASSERT_TRUE(capture_for_tool(f.app, "full").ok());
  // The ruler stays on screen and is not waited for.
  EXPECT_THAT(log_at_flush, ElementsAre("main: set_taskbar_hidden on", "main: minimize", "main: hide",
                                        "preview: minimize", "preview: hide", "capture: minimize", "capture: hide",
                                        "wait_until_off_screen main preview capture"));
  ASSERT_EQ(f.screen->copies.size(), 1u);
}

TEST(FullScreenCapture, BecomesThePreviewAndLeavesTheOverlayAndCaptureAlone) {
  CaptureFixture f;
  f.store_capture(4, 4);
  f.app.add_window(shell::WindowSpec{.label = "capture"});
  f.screen->windows = {{{0, 0, 64, 48}, "Listed but dropped"}};

  launch_tool(f.app, "full");
  EXPECT_EQ(run_capturing_stderr(f), "");
  // Posted work is applied only on delivery, so this must come before the window checks.
  f.app.deliver_posted();

  auto overlay = f.app.window("capture");
  ASSERT_TRUE(overlay) << "the overlay is hidden, not closed";
  EXPECT_FALSE(overlay->record.visible);
  EXPECT_TRUE(overlay->record.minimized);
  EXPECT_EQ(f.capture()->image->width, 4u) << "the earlier capture stays";

  auto preview = f.preview();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->image.width, 64u);
  EXPECT_EQ(preview->image.height, 48u);
  // The preview keeps the monitor it came from, here the fake's unchanged 64 by 48 at the origin.
  EXPECT_EQ(preview->monitor, (os::ScreenRect{0, 0, 64, 48}));
  EXPECT_EQ(preview->image.pixels[4 * 3], screen_red(3));
  EXPECT_EQ(preview->image_path.parent_path(), f.frames);
  // Bytes 1 to 3 of a PNG file spell PNG, so the preview is saved as PNG, unlike the BMP overlay
  // frame.
  EXPECT_EQ(read_file(preview->image_path).substr(1, 3), "PNG");
  EXPECT_EQ(f.sound->played, 1);
  auto window = f.app.window("preview");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->record.spec.title, "Pictavo \u2014 workspace");
}

TEST(FullScreenCapture, PlaysNothingWhenTheSoundIsOff) {
  Settings settings = default_settings();
  settings.capture_sound = "off";
  CaptureFixture f(settings);
  launch_tool(f.app, "full");
  f.app.run_jobs();
  EXPECT_TRUE(f.preview());
  EXPECT_EQ(f.sound->played, 0);
}

TEST(FullScreenCapture, PlaysTheShutterWhenTheSettingsLockIsBroken) {
  Settings settings = default_settings();
  settings.capture_sound = "off";
  CaptureFixture f(settings);
  // With the settings lock broken, the shutter plays even though the stored setting is off.
  f.break_settings_lock();
  launch_tool(f.app, "full");
  f.app.run_jobs();
  EXPECT_EQ(f.sound->played, 1);
}

struct FailureCase {
  const char* name;
  const char* tool;
  std::function<void(CaptureFixture&)> arrange;
  std::string expected;  // the line after "Pictavo: "; a trailing '*' matches any rest
};

class CaptureFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CaptureFailure, PrintsOneLineAndBringsTheMainWindowBack) {
  const FailureCase& c = GetParam();
  CaptureFixture f;
  f.app.add_window(shell::WindowSpec{.label = "main"});
  c.arrange(f);
  launch_tool(f.app, c.tool);
  std::string errors = run_capturing_stderr(f);
  // An overlay opened while its capture was being stored is closed when the store fails.
  f.app.deliver_posted();

  // Exactly one newline, ending the text: each failure prints a single line, whatever stage
  // failed.
  ASSERT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  ASSERT_EQ(errors.back(), '\n');
  std::string line = errors.substr(0, errors.size() - 1);
  if (c.expected.back() == '*') {
    // 9 is the length of "Pictavo: ", so only the part before the '*' is compared.
    EXPECT_EQ(line.substr(0, 9 + c.expected.size() - 1), "Pictavo: " + c.expected.substr(0, c.expected.size() - 1));
  } else {
    EXPECT_EQ(line, "Pictavo: " + c.expected);
  }
  auto main = f.app.window("main");
  EXPECT_TRUE(main->record.visible);
  EXPECT_FALSE(main->record.taskbar_hidden);
  // After every failure case the main window is visible again with its taskbar entry, and no
  // overlay remains.
  EXPECT_FALSE(f.app.window("capture"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureFailure,
    ::testing::Values(
        FailureCase{"pointer", "region",
                    [](CaptureFixture& f) { f.screen->pointer = make_error("Cursor position: no pointer"); },
                    "Cursor position: no pointer"},
        FailureCase{"no_monitor", "region",
                    [](CaptureFixture& f) { f.screen->monitor = make_error("Could not find the active display"); },
                    "Could not find the active display"},
        FailureCase{"empty_monitor", "full",
                    [](CaptureFixture& f) {
                      // Left equals right, so the width is zero.
                      f.screen->monitor = os::ScreenRect{10, 10, 10, 500};
                    },
                    "The display has invalid dimensions"},
        FailureCase{"inverted_monitor", "region",
                    [](CaptureFixture& f) {
                      // Bottom lies above top, and this inverted rect gets the same message as an
                      // empty one.
                      f.screen->monitor = os::ScreenRect{0, 50, 100, 20};
                    },
                    "The display has invalid dimensions"},
        FailureCase{"copy", "region",
                    [](CaptureFixture& f) { f.screen->copy_error = "Screen capture failed: BadMatch"; },
                    "Screen capture failed: BadMatch"},
        FailureCase{"no_cache_folder", "region", [](CaptureFixture& f) { f.app.cache_folder.reset(); },
                    "the cache folder cannot be determined"},
        FailureCase{"cache_folder_through_a_file", "region",
                    [](CaptureFixture& f) {
                      write_file(f.dir.path() / "plain", "x");
                      // A cache folder under a plain file makes folder creation fail with the
                      // system's own text.
                      f.app.cache_folder = f.dir.path() / "plain" / "cache";
                    },
                    "Not a directory (os error 20)"},
        FailureCase{"preview_folder_through_a_file", "full",
                    [](CaptureFixture& f) {
                      write_file(f.dir.path() / "plain", "x");
                      // Here the cache folder is the file itself; the system's message is not
                      // fixed, so any line passes.
                      f.app.cache_folder = f.dir.path() / "plain";
                    },
                    "*"},
        FailureCase{"capture_lock", "color", [](CaptureFixture& f) { f.break_lock<CaptureState>(); },
                    "Capture is locked"},
        FailureCase{"preview_lock", "full", [](CaptureFixture& f) { f.break_lock<PreviewState>(); },
                    "Preview is locked"},
        FailureCase{"overlay_not_created", "variable", [](CaptureFixture& f) { f.app.failing.insert("create_window"); },
                    "shell operation failed"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(OverlayCapture, AnOpenOverlayIsClosedAndGoneBeforeTheNewOneIsCreated) {
  CaptureFixture f;
  f.app.add_window(shell::WindowSpec{.label = "capture"});
  Status status;
  // The job waits for the old overlay's destroyed event while the test plays the event loop.
  std::thread job([&] { status = capture_for_tool(f.app, "variable"); });
  // Returns once the job has posted the old overlay's close. The 30-second limit makes a stuck
  // flow fail instead of hang.
  EXPECT_TRUE(f.app.wait_for_posted_close(std::chrono::seconds(30)));
  f.app.deliver_posted();
  job.join();
  ASSERT_TRUE(status.ok()) << status.error();
  // The old overlay is closed only after the backdrop is prepared, and the new one is created only
  // after its closed event.
  EXPECT_THAT(f.app.log, ElementsAre("capture: minimize", "capture: hide", "wait_until_off_screen capture",
                                     "prepare_backdrop 64x48", "capture: closed",
                                     "create_window capture overlay.html?mode=variable", "capture: move_to 0,0",
                                     "capture: resize 64x48 physical", "capture: show", "capture: focus"));
}

TEST(OverlayCapture, ACopyGoesIntoTheMemoryOfAnEarlierFrameOnlyOnceNothingHoldsIt) {
  CaptureFixture f;
  auto capture_region = [&] {
    if (auto overlay = f.app.window("capture")) {
      (void)overlay->close();
      f.app.deliver_posted();
    }
    Status status = capture_for_tool(f.app, "region");
    EXPECT_TRUE(status.ok()) << status.error();
    return f.capture()->image;
  };
  // Held on, as a window still showing it would.
  std::shared_ptr<const RgbaImage> first = capture_region();
  std::shared_ptr<const RgbaImage> second = capture_region();
  const std::uint8_t* second_memory = second->pixels.data();
  second.reset();
  capture_region();  // the record still holds the second frame while this one is copied
  std::shared_ptr<const RgbaImage> fourth = capture_region();
  // Until then each copy goes into memory made ready in the pause before it, never into a
  // frame something still holds.
  ASSERT_EQ(f.screen->offered.size(), 4u);
  // Each of the first three copies is offered memory, and none of it is the first frame, which the
  // test still holds.
  for (std::size_t copy = 0; copy < 3; ++copy) EXPECT_NE(f.screen->offered[copy], nullptr) << copy;
  EXPECT_NE(f.screen->offered[1], first->pixels.data());
  EXPECT_NE(f.screen->offered[2], first->pixels.data());
  EXPECT_NE(f.screen->offered[2], second_memory);
  // The second frame was dropped by the test and then replaced in the record, so its memory is
  // offered to the fourth copy, which lands in that same buffer.
  EXPECT_EQ(f.screen->offered[3], second_memory);
  EXPECT_EQ(fourth->pixels.data(), second_memory);
  // 4 * 3 is the red byte of pixel (3, 0), and 4 * 64 * 2 + 1 is the green byte of pixel (0, 2) in
  // 64-pixel rows.
  EXPECT_EQ(fourth->pixels[std::size_t{4} * 3], screen_red(3));
  EXPECT_EQ(fourth->pixels[std::size_t{4} * 64 * 2 + 1], screen_green(2));
  EXPECT_NE(first->pixels.data(), second_memory);

  // Another monitor's size: the spare of the old size is not offered and not kept.
  first.reset();
  // The new frame needs 32 * 24 * 4 = 3072 bytes, against 12288 for the old size.
  f.screen->monitor = os::ScreenRect{0, 0, 32, 24};
  capture_region();
  EXPECT_EQ(f.screen->offered.back(), nullptr);
  EXPECT_EQ(f.app.get_state<CaptureState>().frames->spare_bytes(), 0u);
}

TEST(OverlayCapture, AnOverlayThatStaysOpenEndsTheFlowWithTheShellsCreationError) {
  CaptureFixture f;
  f.app.add_window(shell::WindowSpec{.label = "capture"});
  // Nobody delivers the close, as with an event loop that is stuck.
  Status status =
      open_overlay_window(f.app, "region", os::ScreenRect{0, 0, 64, 48}, nullptr, std::chrono::milliseconds(20));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "A window labelled capture already exists");
  // The existing window is left as it was: its spec still has no page.
  EXPECT_EQ(f.app.window("capture")->record.spec.page, "");
}

TEST(CaptureFailure, AnOverlayThatCannotBeShownEndsTheFlowBeforeFocus) {
  CaptureFixture f;
  // An entry in failing names a logged operation; a failed show stops the flow with the shell's
  // generic message.
  f.app.failing.insert("capture: show");
  launch_tool(f.app, "region");
  std::string errors = run_capturing_stderr(f);
  EXPECT_EQ(errors, "Pictavo: shell operation failed\n");
  EXPECT_THAT(f.app.log, ::testing::Not(::testing::Contains(HasSubstr("capture: focus"))));
  EXPECT_TRUE(f.capture()) << "the capture stored before the failure stays";
}

}  // namespace
}  // namespace pictavo::testing
