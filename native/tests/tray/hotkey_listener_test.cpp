/*
 * Checks that a registration pass first unregisters ids 1 to 7 and then registers each parsable
 * shortcut from the settings in id order. A combination already taken by a lower id is not tried,
 * and a failed registration does not stop the pass. The listener thread publishes its id before
 * registering, turns presses into follow-up steps by id, and runs a whole new pass on a reload
 * message. The fake listener writes each call as a text line, and the tests compare these logs
 * whole.
 */
#include "tray/hotkey_listener.h"

#include <gtest/gtest.h>

#include "tray/shortcut_fixture.h"

namespace pictavo {
namespace {

using os::HotkeyMessage;
using testing::ShortcutFixture;
using Log = std::vector<std::string>;

// Every pass starts with these seven lines, for ids 1 to 7 in ascending order.
Log unregister_all() {
  Log log;
  for (int id = 1; id <= 7; ++id) log.push_back("unregister " + std::to_string(id));
  return log;
}

// The log is taken by value, so the caller's list stays untouched and the sum is returned.
Log with(Log log, const Log& more) {
  log.insert(log.end(), more.begin(), more.end());
  return log;
}

// Replaces the whole shortcut record under the change lock, so the next registration pass reads
// the new texts. The lock is released when it leaves scope.
void set_shortcuts(ShortcutFixture& f, const ShortcutSettings& shortcuts) {
  auto lock = f.app.get_state<SettingsState>().lock_to_change();
  (*lock)->shortcuts = shortcuts;
}

TEST(RegisterHotkeys, RemovesAllSevenThenRegistersTheDefaultsInIdOrder) {
  ShortcutFixture f;
  testing::FakeHotkeyListener listener(f.fakes.hotkeys->record);
  register_hotkeys(f.app, listener);
  // Ids follow region, fixed_region, color, ruler, window, fullscreen, magnifier, which is not the
  // menu order. Every default is Ctrl+Shift plus a key, so all seven share the flags 0x4006.
  EXPECT_EQ(f.hotkeys().log, with(unregister_all(), {
                                                        "register 1 0x4006 0x31",  // region
                                                        "register 2 0x4006 0x32",  // fixed_region
                                                        "register 3 0x4006 0x43",  // color
                                                        "register 4 0x4006 0x52",  // ruler
                                                        "register 5 0x4006 0x33",  // window
                                                        "register 6 0x4006 0x34",  // fullscreen
                                                        "register 7 0x4006 0x4d",  // magnifier
                                                    }));
}

TEST(RegisterHotkeys, SkipsWhatDoesNotParseAndLetsTheLowerIdKeepACombination) {
  ShortcutFixture f;
  // The braces fill the record in field order: region, fixed_region, window, fullscreen, color,
  // magnifier, ruler. That is why the texts land on the ids listed below.
  set_shortcuts(f, {"Ctrl+Shift+A", "Shift+Ctrl+a", "Win+z", "K", "Ctrl+F13", "Hyper+Ctrl+K", "Ctrl+F01"});
  testing::FakeHotkeyListener listener(f.fakes.hotkeys->record);
  register_hotkeys(f.app, listener);
  // Ids: 1 region, 2 fixed_region (the same combination: not tried), 3 color (F13: skipped),
  // 4 ruler (Ctrl+F01), 5 window (Win+z), 6 fullscreen (the bare K), 7 magnifier (Hyper: skipped).
  EXPECT_EQ(f.hotkeys().log, with(unregister_all(), {
                                                        "register 1 0x4006 0x41",
                                                        "register 4 0x4002 0x70",
                                                        "register 5 0x4008 0x5a",
                                                        "register 6 0x4000 0x4b",
                                                    }));
}

TEST(RegisterHotkeys, ACombinationHeldElsewhereLeavesOnlyItsActionWithoutAHotkey) {
  ShortcutFixture f;
  // The fake refuses to register Ctrl+Shift+2, which is the default for id 2.
  f.hotkeys().held_elsewhere.push_back({os::kModNoRepeat | os::kModControl | os::kModShift, '2'});
  testing::FakeHotkeyListener listener(f.fakes.hotkeys->record);
  register_hotkeys(f.app, listener);
  // The failure costs only id 2; the other six are still registered.
  EXPECT_EQ(f.hotkeys().registered.size(), 6u);
  EXPECT_EQ(f.hotkeys().registered.count(2), 0u);
}

TEST(RegisterHotkeys, ABrokenSettingsLockRegistersTheDefaults) {
  ShortcutSettings changed = default_shortcuts();
  changed.region = "Alt+F9";
  Settings settings = default_settings();
  settings.shortcuts = changed;
  ShortcutFixture f(settings);
  // With the lock broken, registration falls back to the default shortcuts. The stored Alt+F9 is
  // never read, so id 1 gets Ctrl+Shift+1.
  f.break_settings_lock();
  testing::FakeHotkeyListener listener(f.fakes.hotkeys->record);
  register_hotkeys(f.app, listener);
  EXPECT_EQ(f.hotkeys().registered.at(1), (os::HotkeyCombination{0x4006, '1'}));
}

TEST(RunHotkeyListener, PublishesItsThreadIdBeforeRegisteringThenServesPressesAndReloads) {
  ShortcutFixture f;
  auto& record = f.hotkeys();
  auto press = [](int id) { return [id] { return HotkeyMessage{HotkeyMessage::Kind::pressed, id}; }; };
  // Ids 1 to 7 each give one step. Ids 0, 8 and -1 give none, so seven steps come before "reload".
  // Id 1 launches the variable region tool and id 2 the fixed one.
  for (int id : {1, 2, 3, 4, 5, 6, 7, 0, 8, -1}) record.script.push_back(press(id));
  // Settings are changed inside the script, before the reload message is returned, so the second
  // pass reads the Alt record.
  record.script.push_back([&f] {
    set_shortcuts(f, {"Alt+1", "Alt+2", "Alt+3", "Alt+4", "Alt+5", "Alt+6", "Alt+7"});
    f.steps.push_back("reload");
    return HotkeyMessage{HotkeyMessage::Kind::reload, 0};
  });
  record.script.push_back(press(6));
  std::optional<std::uint32_t> id_at_first_call;
  // Runs on every log line. The first line is "unregister 1", so the id seen there proves it was
  // stored before any registration call.
  record.observe = [&](const std::string&) {
    if (!id_at_first_call) id_at_first_call = f.app.get_state<HotkeyControl>().thread_id.load();
  };

  run_hotkey_listener(f.app);  // returns when the script ends

  // The id stays published after the listener returns.
  EXPECT_EQ(f.app.get_state<HotkeyControl>().thread_id.load(), 4242u);
  EXPECT_EQ(id_at_first_call, 4242u);
  EXPECT_EQ(f.steps, (Log{"launch variable", "launch region", "launch color", "show_ruler", "launch window",
                          "launch full", "launch magnifier", "reload", "launch full"}));
  // Two full passes: the first from the defaults, the second from the changed record.
  EXPECT_EQ(std::count(record.log.begin(), record.log.end(), "unregister 1"), 2);
  // The record's field order is not the id order: ruler (id 4) holds the seventh text.
  EXPECT_EQ(record.registered.at(4), (os::HotkeyCombination{os::kModNoRepeat | os::kModAlt, '7'}));
  EXPECT_EQ(record.registered.at(7), (os::HotkeyCombination{os::kModNoRepeat | os::kModAlt, '6'}));
}

TEST(RunHotkeyListener, AListenerThatCannotOpenLeavesTheThreadIdAtZero) {
  ShortcutFixture f;
  // Opening fails, so the listener returns without publishing an id and without touching any
  // hotkey.
  f.hotkeys().open_error = "Could not access the display";
  run_hotkey_listener(f.app);
  EXPECT_EQ(f.app.get_state<HotkeyControl>().thread_id.load(), 0u);
  EXPECT_TRUE(f.hotkeys().log.empty());
}

// FollowUps is default-constructed with empty hooks. Every id from 0 to 8 must pass through
// without calling one, and reaching the end is the whole check.
TEST(ActOnHotkey, WithoutTheToolHooksAPressDoesNothing) {
  testing::AppFixture f;
  f.app.register_state<FollowUps>();
  for (int id = 0; id <= 8; ++id) act_on_hotkey(f.app, id);
  SUCCEED();
}

}  // namespace
}  // namespace pictavo
