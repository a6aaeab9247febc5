#include <gtest/gtest.h>

#include "core/followups.h"
#include "core/window_management.h"
#include "test_support.h"

namespace pictavo {
namespace {

using testing::AppFixture;

// As after the setup step: the main window shown with its close guard and, unless asked
// otherwise, a tray icon that a host shows.
struct Windows : AppFixture {
  explicit Windows(bool with_tray = true) {
    app.register_state<Quitting>();
    main_window = app.add_window(shell::WindowSpec{.label = "main", .page = "index.html", .visible = true});
    main_window->listen_window_events(guard_main_window_close(app));
    if (with_tray) {
      EXPECT_TRUE(app.create_tray(shell::TraySpec{.id = kTrayId}).ok());
      tray = app.tray(kTrayId);
      app.log.clear();
    }
  }
  std::shared_ptr<shell::memory::MemoryWindow> main_window;
  std::shared_ptr<shell::memory::MemoryTray> tray;
  std::vector<std::string> log_since(std::size_t start) const {
    return {app.log.begin() + static_cast<std::ptrdiff_t>(start), app.log.end()};
  }
};

TEST(WindowManagement, CloseWindowTable) {
  struct Row {
    const char* label;
    bool exists;
    const char* error;  // "" for null
  };
  const Row rows[] = {
      {"main", true, ""},
      {"Main", true, "Unknown window"},
      {"preview", false, "Window is missing"},
      {"capture", true, ""},
      {"ruler-settings", true, ""},
      {"settings", true, "Unknown window"},
      {"", false, "Unknown window"},
      {"ruler", false, "Window is missing"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Windows w;
    if (row.exists && std::string(row.label) != "main") w.app.add_window(shell::WindowSpec{.label = row.label});
    auto status = close_window(w.app, row.label);
    if (*row.error) {
      EXPECT_EQ(status.error(), row.error);
      w.app.settle();
      EXPECT_EQ(w.app.jobs_run, 0u);
    } else {
      EXPECT_TRUE(status.ok());
    }
  }
}

TEST(WindowManagement, ClosingMainHidesItToTheTrayAndTheWindowStays) {
  Windows w;
  ASSERT_TRUE(close_window(w.app, "main").ok());
  EXPECT_TRUE(w.app.log.empty());  // the work happens on a job, after the answer
  w.app.settle();
  EXPECT_EQ(w.app.log, (std::vector<std::string>{"tray: set_visible on", "main: set_taskbar_hidden on",
                                                 "main: minimize", "main: hide"}));
  EXPECT_TRUE(w.app.window("main"));
}

TEST(WindowManagement, ClosingTheRulerClosesItsSettingsPanelFirst) {
  Windows w;
  w.app.add_window(shell::WindowSpec{.label = "ruler"});
  w.app.add_window(shell::WindowSpec{.label = "ruler-settings"});
  ASSERT_TRUE(close_window(w.app, "ruler").ok());
  w.app.settle();
  EXPECT_EQ(w.app.log, (std::vector<std::string>{"ruler-settings: closed", "ruler: closed"}));

  w.app.log.clear();
  w.app.add_window(shell::WindowSpec{.label = "ruler"});
  w.app.add_window(shell::WindowSpec{.label = "ruler-settings"});
  ASSERT_TRUE(close_window(w.app, "ruler-settings").ok());
  w.app.settle();
  EXPECT_EQ(w.app.log, std::vector<std::string>{"ruler-settings: closed"});
}

// The page's own reopen_main may never arrive (the page goes with its window): the main window
// comes back once the closed window is gone, after it in the event loop's order.
TEST(WindowManagement, ClosingWithReopenBringsTheMainWindowBackOnceTheWindowIsGone) {
  const std::vector<std::string> main_back{"main: set_taskbar_hidden off", "main: show", "main: restore",
                                           "main: focus"};
  struct Row {
    const char* label;
    bool reopen;
    bool quitting;
    std::vector<std::string> closed;  // what the close leaves in the log before main comes back
    bool main_back;
  };
  const Row rows[] = {
      {"capture", true, false, {"capture: closed"}, true},
      {"preview", true, false, {"preview: closed"}, true},
      {"ruler", true, false, {"ruler-settings: closed", "ruler: closed"}, true},
      {"ruler-settings", true, false, {"ruler-settings: closed"}, true},
      {"capture", false, false, {"capture: closed"}, false},
      {"ruler", false, false, {"ruler-settings: closed", "ruler: closed"}, false},
      {"preview", true, true, {"preview: closed"}, false},  // windows destroyed while quitting
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.label) + (row.reopen ? " reopen" : "") + (row.quitting ? " quitting" : ""));
    Windows w;
    hide_main_to_tray(w.app);
    w.app.log.clear();
    w.app.add_window(shell::WindowSpec{.label = row.label});
    if (std::string(row.label) == "ruler") w.app.add_window(shell::WindowSpec{.label = "ruler-settings"});
    w.app.get_state<Quitting>().value = row.quitting;
    ASSERT_TRUE(close_window(w.app, row.label, row.reopen).ok());
    EXPECT_TRUE(w.app.log.empty());
    w.app.settle();
    std::vector<std::string> expected = row.closed;
    if (row.main_back) expected.insert(expected.end(), main_back.begin(), main_back.end());
    EXPECT_EQ(w.app.log, expected);
    EXPECT_EQ(w.main_window->record.visible, row.main_back);
    EXPECT_FALSE(w.app.window(row.label));
  }
}

TEST(WindowManagement, ClosingMainWithReopenStillHidesIt) {
  Windows w;
  ASSERT_TRUE(close_window(w.app, "main", true).ok());
  w.app.settle();
  EXPECT_FALSE(w.main_window->record.visible);
}

TEST(WindowManagement, CloseGuardVetoesUntilQuitting) {
  Windows w;
  (void)w.main_window->close();
  w.app.settle();
  EXPECT_EQ(w.app.log, (std::vector<std::string>{"main: close vetoed", "tray: set_visible on",
                                                 "main: set_taskbar_hidden on", "main: minimize", "main: hide"}));
  w.app.get_state<Quitting>().value = true;
  w.app.log.clear();
  (void)w.main_window->close();
  w.app.settle();
  EXPECT_EQ(w.app.log, std::vector<std::string>{"main: closed"});
  EXPECT_FALSE(w.app.window("main"));
}

TEST(WindowManagement, ShowMainFromTheTrayPutsItBackAndFocusesIt) {
  Windows w;
  hide_main_to_tray(w.app);
  std::size_t start = w.app.log.size();
  show_main_window(w.app);
  EXPECT_EQ(w.log_since(start),
            (std::vector<std::string>{"main: set_taskbar_hidden off", "main: show", "main: restore", "main: focus"}));
  EXPECT_TRUE(w.main_window->record.visible);
  EXPECT_FALSE(w.main_window->record.taskbar_hidden);
}

TEST(WindowManagement, FailedRequestsDoNotStopTheNextOnes) {
  Windows w;
  w.main_window->record.visible = false;
  w.app.failing = {"main: set_taskbar_hidden", "main: show"};
  show_main_window(w.app);
  EXPECT_EQ(w.app.log, std::vector<std::string>{"main: restore"});  // not visible, so focus does nothing
}

TEST(WindowManagement, MinimizeMainGoesToTheTaskbar) {
  Windows w;
  hide_main_to_tray(w.app);
  std::size_t start = w.app.log.size();
  ASSERT_TRUE(minimize_main(w.app).ok());
  w.app.settle();
  EXPECT_EQ(w.log_since(start), (std::vector<std::string>{"main: set_taskbar_hidden off", "main: minimize"}));
  EXPECT_FALSE(w.main_window->record.visible);
}

TEST(WindowManagement, WithoutAMainWindow) {
  AppFixture f;
  EXPECT_EQ(minimize_main(f.app).error(), "Window is missing");
  EXPECT_EQ(close_window(f.app, "main").error(), "Window is missing");
  show_main_window(f.app);
  reopen_main(f.app);  // never fails, and does not look first
  f.app.settle();
  EXPECT_EQ(f.app.jobs_run, 1u);
  EXPECT_TRUE(f.app.log.empty());
}

// Hidden only where a host shows the icon; else nothing would bring the window back, so it is
// minimised on the taskbar: also a window never shown yet (a start hidden in the tray).
TEST(WindowManagement, HideToTrayMinimisesWhileNoHostShowsTheIcon) {
  struct Row {
    bool hosted;
    bool shown_before;
    std::vector<std::string> log;
    bool visible, minimized, taskbar_hidden;
  };
  const std::vector<std::string> to_tray{"tray: set_visible on", "main: set_taskbar_hidden on", "main: minimize",
                                         "main: hide"};
  const std::vector<std::string> to_taskbar{"tray: set_visible on", "main: set_taskbar_hidden off", "main: minimize",
                                            "main: show"};
  const Row rows[] = {
      {true, true, to_tray, false, true, true},
      {true, false, to_tray, false, true, true},
      {false, true, to_taskbar, true, true, false},
      {false, false, to_taskbar, true, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.hosted ? "hosted" : "no host") + (row.shown_before ? ", shown" : ", never shown"));
    Windows w;
    w.tray->hosted = row.hosted;
    w.main_window->record.visible = row.shown_before;
    hide_main_to_tray(w.app);
    EXPECT_EQ(w.app.log, row.log);
    EXPECT_EQ(w.main_window->record.visible, row.visible);
    EXPECT_EQ(w.main_window->record.minimized, row.minimized);
    EXPECT_EQ(w.main_window->record.taskbar_hidden, row.taskbar_hidden);
  }
}

TEST(WindowManagement, TheCloseGuardWithoutAHostLeavesTheWindowOnTheTaskbar) {
  Windows w;
  w.tray->hosted = false;
  (void)w.main_window->close();
  w.app.settle();
  EXPECT_TRUE(w.app.window("main"));
  EXPECT_TRUE(w.main_window->record.minimized);
  EXPECT_TRUE(w.main_window->record.visible);
  EXPECT_FALSE(w.main_window->record.taskbar_hidden);
}

TEST(WindowManagement, HideToTrayRebuildsAMissingTray) {
  struct Row {
    const char* what;
    bool builds;
    bool hosted;
    const char* stderr_text;
    bool visible;  // the window stays on the taskbar unless a host shows the new icon
  };
  const Row rows[] = {
      {"built, hosted", true, true, "", false},
      {"built, no host", true, false, "", true},
      {"failed", false, false, "Pictavo tray: The tray is not available\n", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Windows w(false);
    int builds = 0;
    w.app.register_state<FollowUps>(FollowUps{.build_tray = [&](shell::App& app) -> Status {
      ++builds;
      if (!row.builds) return make_error("The tray is not available");
      if (auto created = app.create_tray(shell::TraySpec{.id = kTrayId}); !created)
        return std::move(created).take_error();
      w.app.tray(kTrayId)->hosted = row.hosted;
      return {};
    }});
    ::testing::internal::CaptureStderr();
    hide_main_to_tray(w.app);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.stderr_text);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(w.main_window->record.visible, row.visible);
    EXPECT_TRUE(w.main_window->record.minimized);
    EXPECT_EQ(w.main_window->record.taskbar_hidden, !row.visible);
  }
}

TEST(WindowManagement, HideToTrayShowsAnExistingTray) {
  Windows w;
  (void)w.tray->set_visible(false);
  w.app.log.clear();
  hide_main_to_tray(w.app);
  EXPECT_EQ(w.app.log.front(), "tray: set_visible on");
  EXPECT_TRUE(w.tray->visible);
}

}  // namespace
}  // namespace pictavo
