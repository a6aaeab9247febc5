/*
 * Checks set_shortcut, which returns the first failing check among text syntax, action name, lock
 * and uniqueness. It then stores the text as given, writes the settings file, posts a wake-up to
 * the hotkey thread when its id is non-zero, rebuilds the tray through FollowUps, and answers with
 * the live record. A failed write stops before the post and the rebuild. A tray failure becomes
 * the answer only after the text is stored, saved and posted. The last test drives the same
 * function through the page command table.
 */
#include "tray/set_shortcut.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings_json.h"
#include "tray/shortcut_commands.h"
#include "tray/shortcut_fixture.h"

namespace pictavo {
namespace {

using testing::ShortcutFixture;
// Every refused text gets this one message.
constexpr const char* kSyntax = "Use at least one modifier plus A-Z, 0-9 or F1-F12";

TEST(SetShortcut, StoresTheTextUnchangedWritesTheFileAndAnswersTheRecord) {
  // "Ctrl+F01" and the doubled Ctrl are accepted and stored unchanged, never rewritten to a
  // canonical form.
  for (const char* text : {"Ctrl+Shift+9", "Alt+F12", "Win+z", "Ctrl+F01", "Ctrl+Ctrl+A"}) {
    ShortcutFixture f;
    auto answer = set_shortcut(f.app, "window", text);
    ASSERT_TRUE(answer) << text << ": " << answer.error();
    EXPECT_EQ(answer->shortcuts.window, text);
    EXPECT_EQ(*answer, f.live());
    // The settings file holds the text under the "window" key exactly as given.
    EXPECT_NE(testing::read_file(f.settings_file()).find(std::string("\"window\": \"") + text + "\""),
              std::string::npos)
        << text;
  }
}

TEST(SetShortcut, RefusesBadTextsBeforeAnythingElse) {
  for (const char* text :
       {"A", "Ctrl", "ctrl+A", "Ctrl+F0", "Ctrl+F13", "Ctrl+f1", "Ctrl+Shift+-", "Ctrl+AB", "", "Ctrl +A", "Ctrl+ A"}) {
    ShortcutFixture f;
    auto answer = set_shortcut(f.app, "region", text);
    ASSERT_FALSE(answer) << text;
    EXPECT_EQ(answer.error(), kSyntax) << text;
    // The text is refused before any write or tray step.
    EXPECT_FALSE(std::filesystem::exists(f.settings_file())) << text;
    EXPECT_TRUE(f.steps.empty()) << text;
  }
}

TEST(SetShortcut, ChecksComeInOrderTextActionLockUniqueness) {
  ShortcutFixture f;
  // An unknown action with bad text still gets the syntax message, because the text is checked
  // first.
  EXPECT_EQ(set_shortcut(f.app, "nope", "A").error(), kSyntax);
  EXPECT_EQ(set_shortcut(f.app, "nope", "Ctrl+A").error(), "Unknown shortcut action");
  // Action names are matched with their case, so "Region" is unknown.
  EXPECT_EQ(set_shortcut(f.app, "Region", "Ctrl+A").error(), "Unknown shortcut action");
  // Uniqueness before the lock is taken to change: a taken text is refused as taken.
  EXPECT_EQ(set_shortcut(f.app, "color", "Ctrl+Shift+1").error(), "That shortcut is already assigned");
  f.break_settings_lock();
  EXPECT_EQ(set_shortcut(f.app, "nope", "A").error(), kSyntax);
  EXPECT_EQ(set_shortcut(f.app, "nope", "Ctrl+A").error(), "Unknown shortcut action");
  // With the lock broken, a taken text gets the lock message, not "already assigned". The lock
  // failure is reported before uniqueness is looked at.
  EXPECT_EQ(set_shortcut(f.app, "color", "Ctrl+Shift+1").error(), "Settings are locked");
  EXPECT_TRUE(f.steps.empty());
  EXPECT_TRUE(f.hotkeys().posted.empty());
}

TEST(SetShortcut, UniquenessComparesTheOtherActionsByteForByte) {
  ShortcutFixture f;
  // Ctrl+Shift+M is magnifier's default text, so ruler cannot take it.
  EXPECT_EQ(set_shortcut(f.app, "ruler", "Ctrl+Shift+M").error(), "That shortcut is already assigned");
  // The action's own text is not compared.
  EXPECT_TRUE(set_shortcut(f.app, "region", "Ctrl+Shift+1"));
  // Same combination, other text: stored; registration keeps the lower id's.
  EXPECT_TRUE(set_shortcut(f.app, "color", "Shift+Ctrl+1"));
  // Lower-case "c" differs from the text "Ctrl+Shift+C" byte for byte, so it is not treated as
  // taken.
  EXPECT_TRUE(set_shortcut(f.app, "magnifier", "Ctrl+Shift+c"));
  EXPECT_EQ(f.live().shortcuts.color, "Shift+Ctrl+1");
}

TEST(SetShortcut, WakesTheShortcutThreadOnlyOnceItRunsThenRebuildsTheTray) {
  ShortcutFixture f;
  ASSERT_TRUE(set_shortcut(f.app, "region", "Ctrl+Alt+7"));
  // A thread id of 0 means no post, yet the tray is still rebuilt.
  EXPECT_TRUE(f.hotkeys().posted.empty());  // the thread has not stored its id yet
  EXPECT_EQ(f.steps, (std::vector<std::string>{"build_tray"}));

  f.app.get_state<HotkeyControl>().thread_id = 4242;
  // A post that fails does not change the answer.
  f.hotkeys().post_fails = true;  // ignored
  ASSERT_TRUE(set_shortcut(f.app, "region", "Ctrl+Alt+8"));
  EXPECT_EQ(f.hotkeys().posted, (std::vector<std::uint32_t>{4242}));
  EXPECT_EQ(f.steps.size(), 2u);
}

TEST(SetShortcut, AFailedWriteKeepsTheTextInMemoryAndSkipsTheFollowUps) {
  ShortcutFixture f;
  f.app.get_state<HotkeyControl>().thread_id = 4242;
  // Makes the settings file write fail. The error keeps the OS text, while the in-memory record
  // already holds the new text.
  f.break_settings_folder();
  auto answer = set_shortcut(f.app, "fullscreen", "Ctrl+Alt+4");
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().find("(os error"), std::string::npos) << answer.error();
  EXPECT_EQ(f.live().shortcuts.fullscreen, "Ctrl+Alt+4");
  EXPECT_TRUE(f.hotkeys().posted.empty());
  EXPECT_TRUE(f.steps.empty());
}

TEST(SetShortcut, ATrayFailureIsTheAnswerButTheTextIsStoredSavedAndPosted) {
  ShortcutFixture f;
  f.app.get_state<HotkeyControl>().thread_id = 4242;
  // The build_tray hook fails with this text, and that text becomes the answer.
  f.build_tray_error = "the tray is gone";
  auto answer = set_shortcut(f.app, "magnifier", "Ctrl+Alt+M");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "the tray is gone");
  EXPECT_EQ(f.live().shortcuts.magnifier, "Ctrl+Alt+M");
  EXPECT_NE(testing::read_file(f.settings_file()).find("Ctrl+Alt+M"), std::string::npos);
  EXPECT_EQ(f.hotkeys().posted.size(), 1u);
}

TEST(SetShortcut, WithoutATraySubsystemTheTrayStepIsSkipped) {
  testing::AppFixture f;
  // No FollowUps are registered, so there is no tray hook and that step is skipped. The thread id
  // is 0, so nothing is posted either.
  f.app.register_state<HotkeyControl>();
  auto answer = set_shortcut(f.app, "ruler", "Ctrl+Alt+R");
  ASSERT_TRUE(answer) << answer.error();
}

TEST(SetShortcut, TheCommandTakesActionAndShortcutAndAnswersTheCompactRecord) {
  ShortcutFixture f;
  CommandTable table;
  add_shortcut_commands(table);
  testing::RecordedAnswer answer;
  // The command reads "action" and "shortcut" from the JSON arguments. A resolved answer carries
  // the serialized live record.
  shell::PageCall call{"set_shortcut", R"({"action":"window","shortcut":"Ctrl+Alt+W"})", f.app, answer};
  ASSERT_TRUE(table.dispatch(call));
  ASSERT_TRUE(answer.resolved) << answer.text;
  EXPECT_EQ(answer.text, *serialize_settings(f.live()));
  testing::RecordedAnswer missing;
  shell::PageCall without{"set_shortcut", R"({"action":"window"})", f.app, missing};
  // The command is still found, but a missing "shortcut" rejects the answer with a message naming
  // the field.
  ASSERT_TRUE(table.dispatch(without));
  EXPECT_FALSE(missing.resolved);
  EXPECT_NE(missing.text.find("shortcut"), std::string::npos) << missing.text;
}

}  // namespace
}  // namespace pictavo
