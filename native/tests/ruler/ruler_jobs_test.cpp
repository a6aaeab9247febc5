/*
 * Tests resize_ruler. It bounds the requested length, thickness and ppi, checks both edge units,
 * and stores the values in the live settings and the settings file. It then queues a job that
 * resizes the ruler window and reloads its page. Each test reads the in-memory settings, the file
 * and the app's log of window calls; the log is read only after settle has run the queued job. A
 * refused unit or a broken lock returns an error and leaves the log empty, while a failed write
 * keeps the new values in memory but runs no job.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/settings_json.h"
#include "ruler/ruler_fixture.h"
#include "ruler/ruler_jobs.h"
#include "ruler/ruler_windows.h"

namespace pictavo {
namespace {

using testing::RulerApp;
using Log = std::vector<std::string>;

// Adds a ruler window built from the current live settings, so the queued job has a window to
// resize.
struct Resizing : RulerApp {
  Resizing() { ruler = app.add_window(ruler_window_spec(live())); }
  std::shared_ptr<shell::memory::MemoryWindow> ruler;
};

TEST(ResizeRuler, LimitsTheValuesStoresThemAndResizesAndReloadsTheRuler) {
  struct Row {
    bool horizontal;
    const char* resize;
    const char* min_size;
  };
  // 5000 is cut to 2400, 10 is raised to 44 and 1000 ppi is cut to 400. A horizontal ruler puts
  // the length across and a vertical one puts it down, and the minimum size of 240 along by 44
  // across follows the same orientation.
  for (const Row& row : {Row{true, "ruler: resize 2400x44 logical", "ruler: set_min_inner_size 240x44"},
                         Row{false, "ruler: resize 44x2400 logical", "ruler: set_min_inner_size 44x240"}}) {
    SCOPED_TRACE(row.horizontal);
    Resizing f;
    auto answer = resize_ruler(f.app, row.horizontal, 5000, 10, 1000, "px", "cm");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer->ruler_length, 2400u);
    EXPECT_EQ(answer->ruler_thickness, 44u);
    EXPECT_EQ(answer->ruler_ppi, 400.0);
    EXPECT_EQ(answer->ruler_horizontal, row.horizontal);
    EXPECT_EQ(answer->ruler_top_unit, "px");
    EXPECT_EQ(answer->ruler_bottom_unit, "cm");
    EXPECT_EQ(*answer, f.live());
    auto file = nlohmann::json::parse(testing::read_file(f.settings_file()));
    EXPECT_EQ(file["ruler_length"], 2400);
    EXPECT_EQ(file["ruler_ppi"], 400.0);
    // The job's calls come in a fixed order: minimum size, then size, then the page reload.
    EXPECT_TRUE(f.app.log.empty());  // the window work is the job's
    f.app.settle();
    EXPECT_EQ(f.app.log, (Log{row.min_size, row.resize, "ruler: eval location.reload()"}));
  }
}

TEST(ResizeRuler, LowValuesAreRaisedAndValuesInsideTheRangeKept) {
  Resizing f;
  // Zero length and thickness rise to the minimums 240 and 44, and 0.5 ppi rises to 40.
  auto low = resize_ruler(f.app, true, 0, 0, 0.5, "cm", "cm");
  ASSERT_TRUE(low.ok());
  EXPECT_EQ(low->ruler_length, 240u);
  EXPECT_EQ(low->ruler_thickness, 44u);
  EXPECT_EQ(low->ruler_ppi, 40.0);
  auto inside = resize_ruler(f.app, true, 500, 90, 72.6, "px", "px");
  ASSERT_TRUE(inside.ok());
  EXPECT_EQ(inside->ruler_length, 500u);
  EXPECT_EQ(inside->ruler_thickness, 90u);
  EXPECT_EQ(inside->ruler_ppi, 72.6);
}

TEST(ResizeRuler, RefusesAnyUnitButPxAndCmAndChangesNothing) {
  // Case changes, a trailing space and other unit names are all refused.
  for (auto [top, bottom] : {std::pair{"PX", "px"}, {"px", "CM"}, {"", "cm"}, {"cm ", "px"}, {"mm", "px"}}) {
    SCOPED_TRACE(std::string(top) + "/" + bottom);
    Resizing f;
    auto answer = resize_ruler(f.app, false, 500, 60, 100, top, bottom);
    EXPECT_EQ(answer.error(), "Choose pixels or centimeters for each ruler edge");
    // The units are checked before anything is stored: the live settings stay at their defaults,
    // no file is written and no window call follows.
    EXPECT_EQ(f.live(), default_settings());
    EXPECT_FALSE(std::filesystem::exists(f.settings_file()));
    f.app.settle();
    EXPECT_TRUE(f.app.log.empty());
  }
}

TEST(ResizeRuler, AFailedWriteKeepsTheValuesInMemoryAndLeavesTheRulerAlone) {
  Resizing f;
  // The live settings take the new values even though the answer is an error, and no job is run.
  f.break_settings_folder();
  auto answer = resize_ruler(f.app, false, 1000, 100, 120, "cm", "px");
  EXPECT_FALSE(answer.ok());
  EXPECT_FALSE(answer.error().empty());
  EXPECT_EQ(f.live().ruler_length, 1000u);
  EXPECT_FALSE(f.live().ruler_horizontal);
  f.app.settle();
  EXPECT_TRUE(f.app.log.empty());
  EXPECT_EQ(f.app.jobs_run, 0u);
}

TEST(ResizeRuler, ABrokenLockChangesNothing) {
  Resizing f;
  f.break_settings_lock();
  auto answer = resize_ruler(f.app, false, 1000, 100, 120, "cm", "px");
  EXPECT_EQ(answer.error(), "Settings are temporarily locked");
  f.app.settle();
  EXPECT_TRUE(f.app.log.empty());
}

// Without a ruler window the job still runs once but makes no window call.
TEST(ResizeRuler, WithoutARulerTheJobDoesNothing) {
  RulerApp f;
  ASSERT_TRUE(resize_ruler(f.app, true, 900, 80, 96, "cm", "px").ok());
  f.app.settle();
  EXPECT_EQ(f.app.jobs_run, 1u);
  EXPECT_TRUE(f.app.log.empty());
}

// Neither failed call is logged, and the reload is still sent after both fail.
TEST(ResizeRuler, TheReloadIsSentEvenWhenTheResizeFails) {
  Resizing f;
  f.app.failing = {"ruler: resize", "ruler: set_min_inner_size"};
  ASSERT_TRUE(resize_ruler(f.app, true, 900, 80, 96, "cm", "px").ok());
  f.app.settle();
  EXPECT_EQ(f.app.log, Log{"ruler: eval location.reload()"});
}

}  // namespace
}  // namespace pictavo
