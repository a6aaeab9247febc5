#include "lib/setup_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "config/app_config.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/states.h"
#include "core/window_management.h"
#include "os/fake_services.h"
#include "shell/memory/memory_shell.h"

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using shell::memory::MemoryApp;
using Log = std::vector<std::string>;

struct Marker {};  // stands for the capture subsystem's states

class Setup : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh folder of our own (create_directory is false for a name someone holds).
    std::random_device random;
    do {
      folder_ = fs::temp_directory_path() / ("pictavo-setup-" + std::to_string(random()));
    } while (!fs::create_directory(folder_));
    app_.config_folder = folder_ / "config";
    app_.cache_folder = folder_ / "cache";
    app_.add_window(config::main_window_spec());
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Every step records itself in the shell's log, so that its order against the window
  // requests shows.
  StartSteps steps() {
    StartSteps s;
    s.make_services = [this] { return fakes_.bundle(); };
    s.register_capture_states.emplace_back([](shell::App& app) {
      // After SettingsState, before Quitting.
      EXPECT_TRUE(app.has_state<SettingsState>());
      EXPECT_FALSE(app.has_state<Quitting>());
      (void)app.register_state<Marker>();
    });
    s.promote_tray_icon = [this](shell::App&) { app_.record("step: promote"); };
    s.followups.build_tray = [this](shell::App& app) -> Status {
      app_.record("step: build_tray");
      auto tray = app.create_tray(shell::TraySpec{.id = kTrayId, .tooltip = "Pictavo"});
      if (!tray) return std::move(tray).take_error();
      return {};
    };
    s.spawn_promotion_thread = [this](shell::App&) -> Status {
      app_.record("step: promotion thread");
      return {};
    };
    s.spawn_hotkey_thread = [this](shell::App&) -> Status {
      app_.record("step: hotkey thread");
      return {};
    };
    s.followups.apply_autostart = [this](shell::App&, bool on) -> Status {
      app_.record(std::string("step: autostart ") + (on ? "on" : "off"));
      return {};
    };
    s.prepare_first_capture = [this](shell::App&) { app_.record("step: prepare capture"); };
    return s;
  }

  // The log without the tray's own entries.
  Log steps_and_requests() const {
    Log out;
    for (const auto& entry : app_.log) {
      if (entry.rfind("tray: ", 0) != 0 && entry.rfind("create_tray", 0) != 0) out.push_back(entry);
    }
    return out;
  }

  fs::path folder_;
  MemoryApp app_;
  testing::FakeServices fakes_;
};

const Log kShown{"main: set_taskbar_hidden off", "main: show", "main: restore", "main: focus"};
const Log kHidden{"main: set_taskbar_hidden on", "main: minimize", "main: hide"};

Log concat(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(Setup, FirstStartRunsEveryStepInOrderAndShowsTheMainWindow) {
  ASSERT_TRUE(setup_app(app_, steps()).ok());
  const Log before = {"step: promote", "step: build_tray", "step: promotion thread", "step: hotkey thread",
                      std::string("step: autostart ") + (default_settings().autostart ? "on" : "off")};
  EXPECT_EQ(steps_and_requests(), concat(before, kShown));
  EXPECT_TRUE(app_.window("main")->record.visible);
  // The capture's preparation is a job of its own, which nothing shown waits for.
  app_.run_jobs();
  EXPECT_EQ(steps_and_requests(), concat(concat(before, kShown), {"step: prepare capture"}));

  // The defaults were loaded, written and registered, with every other state.
  EXPECT_TRUE(fs::exists(folder_ / "config" / "settings.json"));
  EXPECT_TRUE(app_.has_state<Marker>());
  EXPECT_TRUE(app_.has_state<HotkeyControl>());
  EXPECT_TRUE(app_.has_state<FollowUps>());
  EXPECT_EQ(&app_.get_state<os::Services>().window_effects(), fakes_.window_effects.get());
  // The main window is left out of screen copies and gets round corners, through its handle.
  const std::string main = testing::FakeWindowEffects::handle_of(app_.window("main").get());
  EXPECT_EQ(fakes_.window_effects->calls, (Log{"exclude " + main, "corners " + main + " round"}));
  EXPECT_FALSE(app_.get_state<Quitting>().value.load());
  EXPECT_EQ(app_.get_state<HotkeyControl>().thread_id.load(), 0u);
  auto settings = app_.get_state<SettingsState>().lock_to_read();
  ASSERT_TRUE(settings.ok());
  EXPECT_EQ((*settings)->ruler_thickness, 78u);
}

TEST_F(Setup, OnlyTheExactSwitchHidesTheMainWindowToTheTray) {
  struct Case {
    std::vector<std::string> args;
    bool hidden;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{"pictavo", "--minimized"}, true},
           {{"--minimized"}, true},  // the program path counts too
           {{"pictavo", "--other", "--minimized"}, true},
           {{"pictavo"}, false},
           {{"pictavo", "--Minimized"}, false},
           {{"pictavo", "--minimized "}, false},
           {{"pictavo", "x--minimized"}, false},
           {{"pictavo", "--minimized=1"}, false},
           {{"pictavo", "-minimized"}, false},
       }) {
    EXPECT_EQ(asks_minimized(c.args), c.hidden) << c.args.back();
  }

  app_.args = {"pictavo", "--minimized"};
  ASSERT_TRUE(setup_app(app_, steps()).ok());
  Log log = steps_and_requests();
  EXPECT_EQ(Log(log.end() - 3, log.end()), kHidden);
  auto& main = app_.window("main")->record;
  EXPECT_FALSE(main.visible);
  EXPECT_TRUE(main.taskbar_hidden);
  EXPECT_TRUE(main.minimized);
  auto tray = app_.find_tray(kTrayId);
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(static_cast<shell::memory::MemoryTray&>(*tray).visible);
}

TEST_F(Setup, AFailingTrayOrThreadEndsTheSetupBeforeAnythingIsShown) {
  struct Case {
    const char* failing;
    Log ran;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"tray", {"step: promote", "step: build_tray"}},
           {"promotion", {"step: promote", "step: build_tray", "step: promotion thread"}},
           {"hotkeys", {"step: promote", "step: build_tray", "step: promotion thread", "step: hotkey thread"}},
       }) {
    MemoryApp app;
    app.config_folder = folder_ / c.failing;
    app.add_window(config::main_window_spec());
    StartSteps s;
    s.make_services = testing::fake_services;
    s.promote_tray_icon = [&](shell::App&) { app.record("step: promote"); };
    auto step = [&](const char* name, bool fails) {
      return [&app, name, fails](shell::App&) -> Status {
        app.record(std::string("step: ") + name);
        if (fails) return make_error(std::string(name) + " failed");
        return {};
      };
    };
    s.followups.build_tray = step("build_tray", std::string(c.failing) == "tray");
    s.spawn_promotion_thread = step("promotion thread", std::string(c.failing) == "promotion");
    s.spawn_hotkey_thread = step("hotkey thread", std::string(c.failing) == "hotkeys");
    s.followups.apply_autostart = [&](shell::App&, bool) -> Status {
      app.record("step: autostart");
      return {};
    };
    auto result = setup_app(app, s);
    ASSERT_FALSE(result.ok()) << c.failing;
    EXPECT_NE(result.error().find("failed"), std::string::npos);
    EXPECT_EQ(app.log, c.ran) << c.failing;
    EXPECT_FALSE(app.window("main")->record.visible) << c.failing;
  }
}

TEST_F(Setup, AProgramWithoutItsServicesEndsTheSetupBeforeAnyStep) {
  MemoryApp app;
  app.config_folder = folder_ / "missing";
  app.add_window(config::main_window_spec());
  auto s = steps();
  s.make_services = nullptr;
  auto result = setup_app(app, s);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "The program has no OS services");
  EXPECT_TRUE(app.log.empty());
  EXPECT_FALSE(app.has_state<SettingsState>());
  EXPECT_FALSE(fs::exists(folder_ / "missing" / "settings.json"));
}

TEST_F(Setup, AFailedAutostartIsIgnored) {
  auto s = steps();
  s.followups.apply_autostart = [](shell::App&, bool) -> Status { return make_error("cannot write"); };
  ASSERT_TRUE(setup_app(app_, s).ok());
  EXPECT_TRUE(app_.window("main")->record.visible);
}

TEST_F(Setup, WithoutAMainWindowTheWindowStepsAreSkipped) {
  MemoryApp app;
  app.config_folder = folder_ / "no-main";
  auto s = steps();
  s.promote_tray_icon = nullptr;
  s.followups.build_tray = nullptr;
  s.spawn_promotion_thread = nullptr;
  s.spawn_hotkey_thread = nullptr;
  s.followups.apply_autostart = nullptr;
  ASSERT_TRUE(setup_app(app, s).ok());
  EXPECT_TRUE(app.log.empty());
  EXPECT_TRUE(app.has_state<Marker>());
}

TEST_F(Setup, TheCloseGuardHidesTheMainWindowUntilQuitting) {
  ASSERT_TRUE(setup_app(app_, steps()).ok());
  auto main = app_.find_window("main");
  ASSERT_TRUE(main->close().ok());
  app_.settle();
  ASSERT_NE(app_.window("main"), nullptr);
  EXPECT_FALSE(app_.window("main")->record.visible);
  EXPECT_TRUE(app_.window("main")->record.taskbar_hidden);

  app_.get_state<Quitting>().value = true;
  ASSERT_TRUE(main->close().ok());
  app_.settle();
  EXPECT_EQ(app_.window("main"), nullptr);
}

TEST_F(Setup, ASecondStartShowsTheHiddenMainWindowWhateverItPasses) {
  app_.args = {"pictavo", "--minimized"};
  ASSERT_TRUE(setup_app(app_, steps()).ok());
  ASSERT_FALSE(app_.window("main")->record.visible);
  app_.log.clear();
  on_second_instance(app_, {"pictavo", "--minimized"}, "/somewhere");
  EXPECT_EQ(steps_and_requests(), kShown);
  auto& main = app_.window("main")->record;
  EXPECT_TRUE(main.visible);
  EXPECT_FALSE(main.minimized);
  EXPECT_FALSE(main.taskbar_hidden);
  EXPECT_TRUE(main.focused);
}

TEST_F(Setup, AnExistingSettingsFileIsLoadedAndItsAutostartApplied) {
  Settings stored = default_settings();
  stored.language = "nl";
  stored.autostart = false;
  {
    MemoryApp writer;
    writer.config_folder = folder_ / "config";
    ASSERT_TRUE(save_settings(writer, stored).ok());
  }
  ASSERT_TRUE(setup_app(app_, steps()).ok());
  Log log = steps_and_requests();
  EXPECT_NE(std::find(log.begin(), log.end(), "step: autostart off"), log.end());
  auto settings = app_.get_state<SettingsState>().lock_to_read();
  ASSERT_TRUE(settings.ok());
  EXPECT_EQ((*settings)->language, "nl");
}

}  // namespace
}  // namespace pictavo
