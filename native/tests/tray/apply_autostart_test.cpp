#include "tray/apply_autostart.h"

#include <gtest/gtest.h>

#include "core/settings_commands.h"
#include "tray/shortcut_fixture.h"

namespace pictavo {
namespace {

using testing::ShortcutFixture;

TEST(ApplyAutostart, WritesTheProgramWithTheMinimizedSwitchOrRemovesIt) {
  ShortcutFixture f;
  ASSERT_TRUE(apply_autostart(f.app, true));
  ASSERT_TRUE(apply_autostart(f.app, false));
  EXPECT_EQ(f.fakes.autostart->calls, (std::vector<std::string>{"enable C:\\Tools\\app.exe [--minimized]", "disable"}));
}

TEST(ApplyAutostart, ErrorsComeBackUnchanged) {
  ShortcutFixture f;
  f.fakes.autostart->failure = "Permission denied (os error 13)";
  EXPECT_EQ(apply_autostart(f.app, true).error(), "Permission denied (os error 13)");
  f.fakes.process->path = make_error("No such file or directory (os error 2)");
  EXPECT_EQ(apply_autostart(f.app, false).error(), "No such file or directory (os error 2)");
  EXPECT_EQ(f.fakes.autostart->calls.size(), 1u);  // the path comes first, also to remove
}

TEST(ApplyAutostart, ARefusalLeavesTheSettingAsItWas) {
  ShortcutFixture f;
  f.app.get_state<FollowUps>().apply_autostart = [](shell::App& app, bool on) { return apply_autostart(app, on); };
  f.fakes.autostart->failure = "Read-only file system (os error 30)";
  auto answer = set_autostart(f.app, false);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Read-only file system (os error 30)");
  EXPECT_TRUE(f.live().autostart);
}

}  // namespace
}  // namespace pictavo
