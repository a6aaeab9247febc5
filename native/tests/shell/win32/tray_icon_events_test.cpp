#include "shell/win32/tray_icon_events.h"

#include <gtest/gtest.h>
#include <shellapi.h>

namespace pictavo::shell::win32 {
namespace {

struct Case {
  UINT message;
  bool menu_on_left_click;
  bool has_event;
  TrayEventKind kind;
  MouseButton button;
  ButtonState state;
  bool opens_menu;
};

constexpr auto kClick = TrayEventKind::click;
constexpr auto kDouble = TrayEventKind::double_click;
constexpr auto kLeft = MouseButton::left;
constexpr auto kRight = MouseButton::right;
constexpr auto kMiddle = MouseButton::middle;
constexpr auto kUp = ButtonState::released;
constexpr auto kDown = ButtonState::pressed;

// One click is one release: the raw button-up before NIN_SELECT or WM_CONTEXTMENU says nothing.
TEST(TrayIconEvents, EachNotificationMeansOneEventAndOnlyARightReleaseOpensTheMenuByDefault) {
  const Case cases[] = {
      {WM_LBUTTONDOWN, false, true, kClick, kLeft, kDown, false},
      {WM_LBUTTONUP, false, false, kClick, kLeft, kUp, false},
      {NIN_SELECT, false, true, kClick, kLeft, kUp, false},
      {NIN_SELECT, true, true, kClick, kLeft, kUp, true},
      {NIN_KEYSELECT, false, true, kClick, kLeft, kUp, false},
      {WM_LBUTTONDBLCLK, false, true, kDouble, kLeft, kUp, false},
      {WM_RBUTTONDOWN, false, true, kClick, kRight, kDown, false},
      {WM_RBUTTONUP, false, false, kClick, kRight, kUp, false},
      {WM_CONTEXTMENU, false, true, kClick, kRight, kUp, true},
      {WM_RBUTTONDBLCLK, false, true, kDouble, kRight, kUp, false},
      {WM_MBUTTONDOWN, false, true, kClick, kMiddle, kDown, false},
      {WM_MBUTTONUP, true, true, kClick, kMiddle, kUp, false},
      {WM_MBUTTONDBLCLK, false, true, kDouble, kMiddle, kUp, false},
      {NIN_BALLOONSHOW, false, false, kClick, kLeft, kUp, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("message " + std::to_string(c.message) + (c.menu_on_left_click ? " menu on left" : ""));
    const auto notice = read_icon_notification(c.message, c.menu_on_left_click);
    EXPECT_EQ(notice.opens_menu, c.opens_menu);
    EXPECT_FALSE(notice.pointer_moved);
    ASSERT_EQ(notice.event.has_value(), c.has_event);
    if (!c.has_event) continue;
    EXPECT_EQ(notice.event->kind, c.kind);
    EXPECT_EQ(notice.event->button, c.button);
    EXPECT_EQ(notice.event->state, c.state);
  }
  const auto move = read_icon_notification(WM_MOUSEMOVE, false);
  EXPECT_TRUE(move.pointer_moved);
  EXPECT_FALSE(move.event);
}

}  // namespace
}  // namespace pictavo::shell::win32
