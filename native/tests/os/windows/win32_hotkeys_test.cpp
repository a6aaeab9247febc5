// Hotkeys registered without a window on a listening thread of their own, pressed through the
// X server: Wine hands a key press to its hotkey table only while one of its windows has the X
// focus, so the test focuses a window of its own first.
#include <gtest/gtest.h>

#include <windows.h>

#include <future>
#include <thread>

#include "os/hotkeys.h"
#include "os/windows/wine_desktop.h"

namespace pictavo {
namespace {

using namespace std::chrono_literals;

constexpr os::HotkeyCombination kCtrlShiftF9{os::kModControl | os::kModShift | os::kModNoRepeat, os::kKeyF1 + 8};

// The listener's thread: what it registered, then every message it was handed, until the test
// ends it.
class ListeningThread {
 public:
  explicit ListeningThread(os::Hotkeys& hotkeys) {
    thread_ = std::thread([this, &hotkeys] {
      auto opened = hotkeys.open_listener();
      if (!opened) {
        started_.set_value({0, {"open: " + opened.error()}});
        return;
      }
      os::HotkeyListener& listener = **opened;
      std::vector<std::string> errors;
      if (Status first = listener.register_hotkey(5, kCtrlShiftF9); !first) errors.push_back("first: " + first.error());
      // The same combination under another id, and the same id again.
      Status taken = listener.register_hotkey(6, kCtrlShiftF9);
      errors.push_back(taken ? "taken: registered" : taken.error());
      Status same_id = listener.register_hotkey(5, {os::kModAlt, 'K'});
      errors.push_back(same_id ? "same id: registered" : same_id.error());
      started_.set_value({listener.thread_id(), std::move(errors)});
      for (;;) {
        os::HotkeyMessage message = listener.next_message();
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
        if (message.kind == os::HotkeyMessage::Kind::ended) return;
      }
    });
    started_value_ = started_.get_future().get();
  }
  ~ListeningThread() {
    if (started_value_.thread_id != 0) PostThreadMessageW(started_value_.thread_id, WM_QUIT, 0, 0);
    thread_.join();
  }

  struct Started {
    std::uint32_t thread_id = 0;
    std::vector<std::string> errors;
  };
  const Started& started() const { return started_value_; }

  bool received(os::HotkeyMessage::Kind kind, int id) {
    std::lock_guard lock(mutex_);
    for (const auto& message : messages_) {
      if (message.kind == kind && message.id == id) return true;
    }
    return false;
  }

 private:
  std::promise<Started> started_;
  Started started_value_;
  std::mutex mutex_;
  std::vector<os::HotkeyMessage> messages_;
  std::thread thread_;
};

TEST(Win32Hotkeys, ARegisteredHotkeyFiresOnAKeyPressAndAReloadWakesTheListener) {
  auto hotkeys = os::make_system_hotkeys();
  ListeningThread listening(*hotkeys);
  const auto& started = listening.started();
  ASSERT_NE(started.thread_id, 0u);
  ASSERT_EQ(started.errors.size(), 2u) << started.errors[0];
  EXPECT_NE(started.errors[0].find("(os error 1409)"), std::string::npos) << started.errors[0];
  EXPECT_EQ(started.errors[1], "The hotkey id is already registered");

  wine_test::PaintedWindow focus(
      {L"Pictavo hotkey focus", RECT{50, 50, 250, 200}, [](int, int) { return 0x808080u; }, true, false});
  ASSERT_NE(focus.handle(), nullptr);
  ASSERT_EQ(
      wine_test::run_host_command("xdotool search --sync --name '^Pictavo hotkey focus$' windowfocus --sync", 60s), 0);
  // A press is delivered only once the focus has reached Wine; pressing again until it has is
  // what a user would do too.
  const bool pressed = wine_test::wait_until(
      [&] {
        if (wine_test::run_host_command("xdotool key --clearmodifiers ctrl+shift+F9", 60s) != 0) return false;
        return wine_test::wait_until([&] { return listening.received(os::HotkeyMessage::Kind::pressed, 5); }, 2s);
      },
      60s);
  EXPECT_TRUE(pressed) << "no WM_HOTKEY for Ctrl+Shift+F9";

  ASSERT_TRUE(hotkeys->post_reload(started.thread_id));
  EXPECT_TRUE(wine_test::wait_until([&] { return listening.received(os::HotkeyMessage::Kind::reload, 0); }, 30s));
}

TEST(Win32Hotkeys, AReloadForAThreadWithoutAListenerFails) {
  auto hotkeys = os::make_system_hotkeys();
  EXPECT_FALSE(hotkeys->post_reload(GetCurrentThreadId()));
}

TEST(Win32Hotkeys, AClosedListenerGivesItsCombinationsBack) {
  auto hotkeys = os::make_system_hotkeys();
  auto register_on_a_thread = [&] {
    Status result = make_error("not run");
    std::thread([&] {
      auto opened = hotkeys->open_listener();
      if (!opened) {
        result = std::move(opened).take_error();
        return;
      }
      result = (*opened)->register_hotkey(1, {os::kModAlt | os::kModShift, 'Q'});
    }).join();
    return result;
  };
  Status first = register_on_a_thread();
  ASSERT_TRUE(first) << first.error();
  Status second = register_on_a_thread();
  EXPECT_TRUE(second) << second.error();
}

}  // namespace
}  // namespace pictavo
