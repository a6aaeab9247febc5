// The icon and its menu against the real notification area. Wine without an XEmbed tray shows
// its icons in a "Wine System Tray" window, which xdotool finds and clicks like a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/memory/memory_shell.h"
#include "shell/win32/tray_icon.h"
#include "tray_test_loop.h"

#include <shellapi.h>

namespace pictavo::shell::win32 {
namespace {

using namespace std::chrono_literals;
using testing::post_to_this_thread;
using testing::pump_until;

// Puts the pointer on the first icon of the tray window, nudged by `nudge` pixels so that a
// repeated move is a move again.
std::string point_at_icon(int nudge) {
  return "w=$(xdotool search --sync --onlyvisible --name 'Wine System Tray' | head -n 1) && "
         "eval $(xdotool getwindowgeometry --shell $w) && "
         "xdotool mousemove --window $w $((HEIGHT / 2 + " +
         std::to_string(nudge) + ")) $((HEIGHT / 2))";
}

RgbaImage solid(std::uint32_t side, std::uint8_t red) {
  RgbaImage picture{side, side, {}};
  for (std::uint32_t i = 0; i < side * side; ++i) picture.pixels.insert(picture.pixels.end(), {red, 40, 40, 255});
  return picture;
}

class NotifyIconUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::under_wine()) GTEST_SKIP() << "drives the Wine System Tray window through X";
  }

  std::shared_ptr<NotifyIconTray> make_tray(bool menu_on_left_click = false) {
    TraySpec spec;
    spec.id = "test-tray";
    spec.icon = solid(32, 200);
    spec.tooltip = "Pictavo";
    spec.menu_on_left_click = menu_on_left_click;
    std::vector<MenuEntry> entries;
    for (const char* id : {"open", "", "variable", "quit"}) {
      if (*id == '\0') {
        entries.push_back(*make_menu_separator());
        continue;
      }
      entries.push_back(*make_icon_menu_item(id, std::string("Entry ") + id + "\tCtrl+1", true, solid(16, 90), {}));
    }
    spec.menu = *make_menu(std::move(entries));
    spec.on_icon_event = [this](App&, const TrayIconEvent& event) { icon_events.push_back(event); };
    spec.on_menu_event = [this](App&, const std::string& id) { menu_events.push_back(id); };
    auto tray = NotifyIconTray::create(app, std::move(spec), post_to_this_thread());
    EXPECT_TRUE(tray) << tray.error();
    if (!tray) return nullptr;
    EXPECT_TRUE((*tray)->set_visible(true));
    testing::pump_once();
    return *tray;
  }

  std::string seen() const {
    std::string text;
    for (const auto& event : icon_events) {
      text += std::to_string(static_cast<int>(event.kind)) + "/" + std::to_string(static_cast<int>(event.button)) +
              "/" + std::to_string(static_cast<int>(event.state)) + " ";
    }
    return text;
  }

  // A freshly shown tray window may miss the first pointer events: the pointer is moved until
  // the icon reports it, and only then clicked.
  void click_icon(int button) {
    bool over = false;
    for (int attempt = 0; attempt < 10 && !over; ++attempt) {
      ASSERT_TRUE(testing::start_unix_shell(point_at_icon(attempt % 2)));
      over = pump_until([&] { return count(TrayEventKind::move, MouseButton::left, ButtonState::released) > 0; }, 5s);
    }
    ASSERT_TRUE(over) << "the icon never saw the pointer";
    ASSERT_TRUE(testing::start_unix_shell("xdotool click " + std::to_string(button)));
  }

  int count(TrayEventKind kind, MouseButton button, ButtonState state) const {
    int n = 0;
    for (const auto& event : icon_events) {
      if (event.kind == kind && event.button == button && event.state == state) ++n;
    }
    return n;
  }

  memory::MemoryApp app;
  std::vector<TrayIconEvent> icon_events;
  std::vector<std::string> menu_events;
};

TEST_F(NotifyIconUnderWine, LeftClickIsOneReleasedLeftClickForTheIconHandler) {
  auto tray = make_tray();
  ASSERT_TRUE(tray);
  click_icon(1);
  ASSERT_TRUE(
      pump_until([&] { return count(TrayEventKind::click, MouseButton::left, ButtonState::released) > 0; }, 60s));
  EXPECT_EQ(count(TrayEventKind::click, MouseButton::left, ButtonState::released), 1);
  EXPECT_EQ(count(TrayEventKind::click, MouseButton::left, ButtonState::pressed), 1);
  EXPECT_GE(count(TrayEventKind::enter, MouseButton::left, ButtonState::released), 1);  // the pointer came first
  for (const auto& event : icon_events) EXPECT_EQ(event.tray_id, "test-tray");
  EXPECT_TRUE(menu_events.empty());
}

// Once the menu is up, a timer of the test's thread (the menu's loop runs it) clicks its third
// item, the one after the separator.
std::string g_menu_click;

void CALLBACK click_menu_when_open(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND menu_window = FindWindowW(L"#32768", nullptr);
  if (!menu_window || !IsWindowVisible(menu_window)) return;
  auto menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
  RECT item{};
  if (!menu || !GetMenuItemRect(nullptr, menu, 2, &item)) return;
  KillTimer(nullptr, timer);
  const long x = (item.left + item.right) / 2;
  const long y = (item.top + item.bottom) / 2;
  testing::start_unix_shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

TEST_F(NotifyIconUnderWine, RightClickOpensTheMenuAndTheChosenEntryReachesTheMenuHandler) {
  auto tray = make_tray();
  ASSERT_TRUE(tray);
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, &click_menu_when_open);
  ASSERT_NE(timer, 0u);
  click_icon(3);
  const bool chosen = pump_until([&] { return !menu_events.empty(); }, 60s);
  KillTimer(nullptr, timer);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(menu_events, std::vector<std::string>{"variable"});
  EXPECT_EQ(count(TrayEventKind::click, MouseButton::right, ButtonState::released), 1);
  EXPECT_EQ(count(TrayEventKind::click, MouseButton::left, ButtonState::released), 0);
}

TEST_F(NotifyIconUnderWine, AnIconTheShellLostComesBackOnTaskbarCreated) {
  auto tray = make_tray();
  ASSERT_TRUE(tray);
  // What an Explorer restart does: the shell forgets the icon, then says the taskbar is back.
  HWND window = FindWindowW(L"PictavoNotifyIcon", nullptr);
  ASSERT_NE(window, nullptr);
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  // A change made afterwards still reaches the icon.
  ASSERT_TRUE(tray->set_tooltip("Pictavo again"));
  testing::pump_once();
  click_icon(1);
  ASSERT_TRUE(
      pump_until([&] { return count(TrayEventKind::click, MouseButton::left, ButtonState::released) > 0; }, 60s));
}

}  // namespace
}  // namespace pictavo::shell::win32
