#pragma once
// What a notification of a version-4 icon means. The shell follows each button's release with
// a message of its own (NIN_SELECT after the left, WM_CONTEXTMENU after the right, and the same
// two for the keyboard); those are taken as the release, and the raw button-up messages before
// them are dropped, so that one click is one event.
#include <windows.h>

#include <optional>

#include "shell/tray.h"

namespace pictavo::shell::win32 {

struct IconNotification {
  std::optional<TrayIconEvent> event;  // tray_id left empty
  bool opens_menu = false;
  bool pointer_moved = false;  // the pointer is over the icon
};

// `message` is the low word of the callback's lParam.
IconNotification read_icon_notification(UINT message, bool menu_on_left_click);

}  // namespace pictavo::shell::win32
