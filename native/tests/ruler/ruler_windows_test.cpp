/*
 * Tests show_ruler and show_ruler_settings against the in-memory app. Both return before any
 * window work, which happens when settle runs the queued job, and the app's log records the window
 * calls in order. The ruler window is created hidden from a spec built from the settings and
 * bounded like the resize command. The settings panel is placed next to the click using the
 * ruler's scale factor, position and monitor. Failures are written to standard error with a prefix
 * naming the window, not answered.
 */
#include <gtest/gtest.h>

#include "ruler/ruler_fixture.h"
#include "ruler/ruler_jobs.h"
#include "ruler/ruler_windows.h"

namespace pictavo {
namespace {

using testing::RulerApp;
using Log = std::vector<std::string>;

// Runs the code while gtest captures standard error and returns what was written, so the reports
// of jobs run during settle can be read.
std::string captured_stderr_of(const std::function<void()>& run) {
  ::testing::internal::CaptureStderr();
  run();
  return ::testing::internal::GetCapturedStderr();
}

TEST(RulerWindows, ShowRulerAnswersBeforeTheWindowOpensThenCreatesItHiddenAndShowsIt) {
  RulerApp f;
  show_ruler(f.app);
  EXPECT_TRUE(f.app.log.empty());
  f.app.settle();
  // The window is created with visible false and is shown and focused by separate calls
  // afterwards.
  EXPECT_EQ(f.app.log, (Log{"create_window ruler ruler.html", "ruler: show", "ruler: focus"}));
  const auto& spec = f.app.window("ruler")->record.spec;
  EXPECT_EQ(spec.title, "Pictavo Pixel Ruler");
  EXPECT_EQ(spec.inner_size->width, 820);
  EXPECT_EQ(spec.inner_size->height, 126);  // the default record's thickness, used as stored
  EXPECT_EQ(spec.min_inner_size->width, 240);
  EXPECT_EQ(spec.min_inner_size->height, 44);
  EXPECT_TRUE(spec.centered && spec.transparent && spec.topmost && spec.taskbar_hidden && spec.resizable &&
              spec.maximizable);
  EXPECT_FALSE(spec.visible || spec.decorations || spec.shadow);
}

// Stored sizes are bounded at show time too: length 5000 becomes 2400 and thickness 10 becomes 44,
// with the thickness as the width for a vertical ruler.
TEST(RulerWindows, AVerticalRulerHasItsThicknessAcrossAndStoredSizesAreBoundedAsTheCommandsBoundThem) {
  Settings settings = default_settings();
  settings.ruler_horizontal = false;
  settings.ruler_length = 5000;
  settings.ruler_thickness = 10;
  RulerApp f(settings);
  show_ruler(f.app);
  f.app.settle();
  const auto& spec = f.app.window("ruler")->record.spec;
  EXPECT_EQ(spec.inner_size->width, 44);
  EXPECT_EQ(spec.inner_size->height, 2400);
  EXPECT_EQ(spec.min_inner_size->width, 44);
  EXPECT_EQ(spec.min_inner_size->height, 240);
}

// An open ruler is not created again: its taskbar and topmost flags are set again, and it is
// restored from minimized, shown and focused. Its 1000-wide size is kept.
TEST(RulerWindows, ASecondShowOnlyBringsTheOpenRulerToTheFront) {
  RulerApp f;
  auto ruler = f.app.add_window(ruler_window_spec(default_settings()));
  ruler->record.minimized = true;
  ruler->record.logical_size = shell::LogicalSize{1000, 60};
  show_ruler(f.app);
  f.app.settle();
  EXPECT_EQ(f.app.log, (Log{"ruler: set_taskbar_hidden on", "ruler: set_topmost on", "ruler: restore", "ruler: show",
                            "ruler: focus"}));
  EXPECT_EQ(ruler->record.logical_size->width, 1000);
}

TEST(RulerWindows, FailuresGoToStandardErrorWithTheRulerPrefix) {
  struct Row {
    const char* failing;  // "" for a broken settings lock
    bool open;
    Log log;
  };
  // Each row fails one step, and the log holds only the calls made before that failure. A failed
  // create_window logs nothing, and a failed set_topmost stops after set_taskbar_hidden.
  const Row rows[] = {
      {"create_window", false, {}},
      {"", false, {}},
      {"ruler: show", false, {"create_window ruler ruler.html"}},
      {"ruler: set_topmost", true, {"ruler: set_taskbar_hidden on"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.failing);
    RulerApp f;
    if (row.open) f.app.add_window(ruler_window_spec(default_settings()));
    // An empty failing name means the settings lock is broken instead of a window call failing.
    if (*row.failing) f.app.failing.insert(row.failing);
    else f.break_settings_lock();
    std::string text = *row.failing ? f.app.failure_text : "Settings are locked";
    show_ruler(f.app);
    EXPECT_EQ(captured_stderr_of([&] { f.app.settle(); }), "Pictavo Pixel Ruler: " + text + "\n");
    EXPECT_EQ(f.app.log, row.log);
  }
}

struct WithRuler : RulerApp {
  WithRuler() {
    ruler = app.add_window(ruler_window_spec(default_settings()));
    // These values make the panel position traceable: 10.3 x 1.5 = 15.45 rounds to 15, so x = 100
    // + 15 + 12 = 127, and 20 x 1.5 = 30, so y = 200 + 30 + 12 = 242.
    ruler->record.position = {100, 200};
    ruler->record.scale_factor = 1.5;
  }
  std::shared_ptr<shell::memory::MemoryWindow> ruler;
};

TEST(RulerWindows, ThePanelOpensNextToTheClickWithRoundedCorners) {
  WithRuler f;
  show_ruler_settings(f.app, 10.3, 20.0);
  EXPECT_TRUE(f.app.log.empty());
  f.app.settle();
  EXPECT_EQ(f.app.log, (Log{"create_window ruler-settings ruler-settings.html", "ruler-settings: move_to 127,242",
                            "ruler-settings: show", "ruler-settings: focus"}));
  const auto& spec = f.app.window("ruler-settings")->record.spec;
  EXPECT_EQ(spec.title, "Pictavo Pixel Ruler Settings");
  EXPECT_EQ(spec.inner_size->width, 330);
  EXPECT_EQ(spec.inner_size->height, 436);
  EXPECT_FALSE(spec.min_inner_size || spec.centered || spec.visible || spec.decorations);
  EXPECT_TRUE(spec.transparent && spec.shadow && spec.topmost && spec.taskbar_hidden);
  auto panel = f.app.window("ruler-settings").get();
  // The panel's rounded corners are asked of the window-effects service, using the panel's native
  // handle.
  EXPECT_EQ(f.fakes.window_effects->calls, (Log{"corners " + testing::FakeWindowEffects::handle_of(panel) + " round"}));
}

TEST(RulerWindows, AnOpenPanelMovesToTheNewClickWithoutBeingCreatedAgain) {
  WithRuler f;
  // The panel already exists, so the log has no create_window; it is moved, then shown, restored
  // and focused.
  f.app.add_window(ruler_settings_window_spec());
  f.ruler->record.monitor = shell::MonitorInfo{{0, 0}, {1920, 1080}, 1.5};
  show_ruler_settings(f.app, 1200, 20.0);
  f.app.settle();
  // 100 + 1800 + 12 passes the monitor's right edge minus R(330 x 1.5) = 495.
  EXPECT_EQ(f.app.log, (Log{"ruler-settings: move_to 1425,242", "ruler-settings: show", "ruler-settings: restore",
                            "ruler-settings: focus"}));
}

TEST(RulerWindows, FailedQueriesFallBackToScaleOneAtTheOrigin) {
  WithRuler f;
  f.ruler->record.monitor = shell::MonitorInfo{{0, 0}, {100, 100}, 1.0};
  // With all three queries failing, the job uses scale 1 at 0,0 and no monitor. 10.3 rounds to 10,
  // so x = 10 + 12 = 22 and y = 20 + 12 = 32; the 100 x 100 monitor is not applied.
  f.app.failing = {"ruler: query_scale_factor", "ruler: query_outer_position", "ruler: query_monitor"};
  show_ruler_settings(f.app, 10.3, 20.0);
  f.app.settle();
  // Index 1 because entry 0 is the panel's create_window.
  EXPECT_EQ(f.app.log[1], "ruler-settings: move_to 22,32");
}

// Without a ruler the panel is not created, and the refusal goes to standard error only.
TEST(RulerWindows, APanelWithoutARulerIsRefusedOnStandardError) {
  RulerApp f;
  show_ruler_settings(f.app, 1, 2);
  EXPECT_EQ(captured_stderr_of([&] { f.app.settle(); }), "Pictavo Pixel Ruler settings: Ruler is missing\n");
  EXPECT_TRUE(f.app.log.empty());
  EXPECT_FALSE(f.app.window("ruler-settings"));
}

TEST(RulerWindows, APanelRequestThatFailsNamesTheShellsError) {
  WithRuler f;
  f.app.failing.insert("ruler-settings: move_to");
  show_ruler_settings(f.app, 1, 2);
  EXPECT_EQ(captured_stderr_of([&] { f.app.settle(); }), "Pictavo Pixel Ruler settings: shell operation failed\n");
  // The panel was created, but after the failed move it is never shown or focused.
  EXPECT_EQ(f.app.log, Log{"create_window ruler-settings ruler-settings.html"});
}

}  // namespace
}  // namespace pictavo
