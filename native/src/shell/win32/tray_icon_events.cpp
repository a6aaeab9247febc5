#include "shell/win32/tray_icon_events.h"

#include <shellapi.h>

namespace pictavo::shell::win32 {
namespace {

IconNotification click(MouseButton button, ButtonState state, bool opens_menu = false) {
  return {TrayIconEvent{TrayEventKind::click, button, state, {}}, opens_menu, false};
}

IconNotification double_click(MouseButton button) {
  return {TrayIconEvent{TrayEventKind::double_click, button, ButtonState::released, {}}, false, false};
}

}  // namespace

IconNotification read_icon_notification(UINT message, bool menu_on_left_click) {
  switch (message) {
    case WM_LBUTTONDOWN: return click(MouseButton::left, ButtonState::pressed);
    case NIN_SELECT:
    case NIN_KEYSELECT: return click(MouseButton::left, ButtonState::released, menu_on_left_click);
    case WM_LBUTTONDBLCLK: return double_click(MouseButton::left);
    case WM_RBUTTONDOWN: return click(MouseButton::right, ButtonState::pressed);
    case WM_CONTEXTMENU: return click(MouseButton::right, ButtonState::released, true);
    case WM_RBUTTONDBLCLK: return double_click(MouseButton::right);
    case WM_MBUTTONDOWN: return click(MouseButton::middle, ButtonState::pressed);
    case WM_MBUTTONUP: return click(MouseButton::middle, ButtonState::released);
    case WM_MBUTTONDBLCLK: return double_click(MouseButton::middle);
    case WM_MOUSEMOVE: return {std::nullopt, false, true};
    default: return {};  // WM_LBUTTONUP, WM_RBUTTONUP, balloon and popup notices
  }
}

}  // namespace pictavo::shell::win32
