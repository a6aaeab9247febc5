/*
 * Tests the shared ShellApp core through CoreApp, whose backend operations run on a LoopThread and
 * build PlainWindow and PlainTray objects. Creation goes through add_window and add_tray, which
 * refuse an empty or taken label or id and register what the factory returns. A window removes
 * itself from the app through forget_window when it is destroyed. release_shell_resources is
 * checked for its order: windows destroyed, then tray icons let go, then the backend's own
 * release. Exit requests keep their code and report end_loop's answer.
 */
#include "shell/common/shell_app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loop_thread.h"

namespace pictavo::shell::common {
namespace {

// A window that logs its destruction and removes itself from the app; its other operations succeed
// and do nothing.
class PlainWindow final : public ShellWindow {
 public:
  PlainWindow(ThreadHop& thread, std::string label, ShellApp& app, std::vector<std::string>& log)
      : ShellWindow(thread, std::move(label)), app_(app), log_(log) {}
  bool gone() const override { return gone_; }
  void destroy_now() override {
    gone_ = true;
    log_.push_back("destroy " + label());
    // Passing this lets the app skip the removal when a newer window now holds the label.
    app_.forget_window(label(), this);
    notify(WindowEventKind::destroyed);
  }

 private:
  // Requests and queries succeed with no effect, since these tests look only at registration and
  // teardown.
  Status carry_out(const WindowRequest&) override { return {}; }
  Result<double> scale_factor_here() override { return 1.0; }
  Result<PhysicalPosition> outer_position_here() override { return PhysicalPosition{}; }
  Result<std::optional<MonitorInfo>> monitor_here() override { return std::optional<MonitorInfo>{}; }
  Result<NativeHandle> native_handle_here() override { return NativeHandle{}; }

  ShellApp& app_;
  std::vector<std::string>& log_;
  bool gone_ = false;
};

class PlainTray final : public Tray {
 public:
  Status set_menu(Menu) override { return {}; }
  Status set_icon(RgbaImage) override { return {}; }
  Status set_tooltip(std::string) override { return {}; }
  Status set_visible(bool) override { return {}; }
  bool is_hosted() const override { return true; }
};

// The shared half of an app; the backend's own operations are not under test here.
class CoreApp final : public ShellApp {
 public:
  // The command line given to the builder here is what command_line() returns in the tests.
  CoreApp() : ShellApp(ShellBuilder{.command_line = {"pictavo", "--minimized"}}, AppConfig{}) {}

  ThreadHop& thread() override { return loop_; }
  Result<WindowPtr> create_window(const WindowSpec& spec) override {
    // Creation runs on the loop thread, and the page name "broken" makes the factory fail with its
    // own error text.
    return loop_.call([&] {
      return add_window(spec, [&]() -> Result<std::shared_ptr<ShellWindow>> {
        if (spec.page == "broken") return make_error("The page cannot be loaded");
        return std::shared_ptr<ShellWindow>(std::make_shared<PlainWindow>(loop_, spec.label, *this, log));
      });
    });
  }
  void wait_until_off_screen(const std::vector<WindowPtr>&) override {}
  void run_blocking_job(std::function<void()>) override {}
  void prepare_backdrop(std::uint32_t, std::uint32_t) override {}
  Result<std::filesystem::path> app_config_folder() override { return make_error("none"); }
  Result<std::filesystem::path> app_cache_folder() override { return make_error("none"); }
  Result<TrayPtr> create_tray(TraySpec spec) override {
    return loop_.call([&] {
      // Tray creation runs on the loop thread too, and the tooltip "broken" makes the factory
      // fail.
      return add_tray(spec.id, [&]() -> Result<TrayPtr> {
        if (spec.tooltip == "broken") return make_error("The icon cannot be shown");
        return TrayPtr(std::make_shared<PlainTray>());
      });
    });
  }
  Result<MenuEntry> icon_menu_item(std::string, std::string, bool, RgbaImage, std::optional<std::string>) override {
    return make_error("none");
  }
  Result<MenuEntry> menu_separator() override { return make_error("none"); }
  Result<Menu> create_menu(std::vector<MenuEntry>) override { return make_error("none"); }

  std::vector<std::string> log;  // the loop thread's only
  // The answer end_loop gives, which request_exit passes back to its caller.
  bool loop_ends = true;
  std::function<void()> at_release;  // on the loop thread, as the backend lets its own go

 private:
  // Logs the exit code held when the loop is asked to end and answers with loop_ends.
  bool end_loop() override {
    log.push_back("end loop with " + std::to_string(exit_code()));
    return loop_ends;
  }
  // Logs the release and then runs at_release, so a test can look at state at that moment.
  void release_backend() override {
    log.emplace_back("release backend");
    if (at_release) at_release();
  }
  // Aborts the test process if it is ever reached.
  void leave_process(int) override { std::abort(); }

  LoopThread loop_;
};

// Builds a spec with only a label and a page set.
WindowSpec spec_of(std::string label, std::string page = "index.html") {
  WindowSpec spec;
  spec.label = std::move(label);
  spec.page = std::move(page);
  return spec;
}

TEST(ShellApp, WindowsAreFoundByTheLabelTheyWereMadeWith) {
  CoreApp app;
  auto made = app.create_window(spec_of("main"));
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(app.find_window("main"), *made);
  EXPECT_EQ(app.find_window("other"), nullptr);
  EXPECT_EQ(app.command_line(), (std::vector<std::string>{"pictavo", "--minimized"}));
}

TEST(ShellApp, AWindowIsRefusedWithoutALabelUnderATakenOneOrWhenItCannotBeMade) {
  CoreApp app;
  ASSERT_TRUE(app.create_window(spec_of("main")));
  struct Case {
    WindowSpec spec;
    std::string error;
  };
  for (const auto& [spec, error] :
       {Case{spec_of(""), "A window needs a label"}, Case{spec_of("main"), "A window labelled main already exists"},
        Case{spec_of("preview", "broken"), "The page cannot be loaded"}}) {
    auto made = app.create_window(spec);
    ASSERT_FALSE(made) << spec.label;
    EXPECT_EQ(made.error(), error);
  }
  EXPECT_EQ(app.find_window("preview"), nullptr);
}

TEST(ShellApp, AWindowForgetsOnlyItselfNotANewerOneOfTheSameLabel) {
  CoreApp app;
  auto first = app.create_window(spec_of("main"));
  ASSERT_TRUE(first);
  auto* old = static_cast<ShellWindow*>(first->get());
  // Destroying the window on the loop thread makes it remove itself, so the label is free for the
  // second window.
  app.thread().call([&] { old->destroy_now(); });
  EXPECT_EQ(app.find_window("main"), nullptr);
  auto second = app.create_window(spec_of("main"));
  ASSERT_TRUE(second) << second.error();
  // The stale pointer no longer matches the registered window, so this call leaves the newer
  // window found.
  app.forget_window("main", old);  // a late word from the old window
  EXPECT_EQ(app.find_window("main"), *second);
}

TEST(ShellApp, ReleasingDestroysEveryWindowOnItsThreadThenTheBackendsOwn) {
  CoreApp app;
  ASSERT_TRUE(app.create_window(spec_of("main")));
  ASSERT_TRUE(app.create_window(spec_of("about")));
  app.release_shell_resources();
  // The log belongs to the loop thread, so it is read there. About is destroyed before main, and
  // the backend is released last.
  EXPECT_EQ(app.thread().call([&] { return app.log; }),
            (std::vector<std::string>{"destroy about", "destroy main", "release backend"}));
  EXPECT_EQ(app.find_window("main"), nullptr);
}

TEST(ShellApp, TrayIconsAreFoundByTheirIdAndATakenIdOrAnIconThatCannotBeMadeIsRefused) {
  CoreApp app;
  auto made = app.create_tray(TraySpec{.id = "main"});
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(app.find_tray("main"), *made);
  EXPECT_EQ(app.find_tray("other"), nullptr);
  auto again = app.create_tray(TraySpec{.id = "main"});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "A tray icon with the id main already exists");
  auto broken = app.create_tray(TraySpec{.id = "spare", .tooltip = "broken"});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), "The icon cannot be shown");
  EXPECT_EQ(app.find_tray("spare"), nullptr);
}

TEST(ShellApp, ReleasingLetsTheTrayIconsGoAfterTheWindowsAndBeforeTheBackendsOwn) {
  CoreApp app;
  auto window = app.create_window(spec_of("main"));
  ASSERT_TRUE(window);
  // Only a weak pointer is kept here, so it expires once the app drops its own reference to the
  // tray.
  std::weak_ptr<Tray> icon;
  {
    auto made = app.create_tray(TraySpec{.id = "main"});
    ASSERT_TRUE(made);
    icon = *made;
  }
  std::vector<std::string> seen;  // the loop thread's until the release returns
  auto look = [&](const std::string& when) { seen.push_back(when + (icon.expired() ? ": icon gone" : ": icon kept")); };
  (*window)->listen_window_events([&](WindowEvent& event) {
    if (event.kind() == WindowEventKind::destroyed) look("window destroyed");
  });
  app.at_release = [&] { look("backend released"); };
  app.release_shell_resources();
  EXPECT_EQ(seen, (std::vector<std::string>{"window destroyed: icon kept", "backend released: icon gone"}));
  EXPECT_EQ(app.find_tray("main"), nullptr);
}

TEST(ShellApp, AnExitRequestKeepsItsCodeAndSaysWhetherTheLoopWasAsked) {
  CoreApp app;
  // request_exit stores the code whether or not the loop agrees to end, and returns end_loop's
  // answer.
  EXPECT_TRUE(app.request_exit(3));
  EXPECT_EQ(app.exit_code(), 3);
  app.loop_ends = false;
  EXPECT_FALSE(app.request_exit(4));
  EXPECT_EQ(app.exit_code(), 4);
}

}  // namespace
}  // namespace pictavo::shell::common
