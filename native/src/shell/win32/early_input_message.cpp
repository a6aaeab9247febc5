#include "shell/win32/early_input_message.h"

#include <windowsx.h>

#include <string>

#include "base/windows/wide_text.h"

namespace pictavo::shell::win32 {
namespace {

struct NamedKey {
  UINT code;
  const char* name;
};

constexpr NamedKey kNamedKeys[] = {
    {VK_ESCAPE, "Escape"}, {VK_RETURN, "Enter"},   {VK_TAB, "Tab"},        {VK_BACK, "Backspace"},
    {VK_DELETE, "Delete"}, {VK_SPACE, " "},        {VK_LEFT, "ArrowLeft"}, {VK_RIGHT, "ArrowRight"},
    {VK_UP, "ArrowUp"},    {VK_DOWN, "ArrowDown"}, {VK_HOME, "Home"},      {VK_END, "End"},
    {VK_PRIOR, "PageUp"},  {VK_NEXT, "PageDown"},  {VK_SHIFT, "Shift"},    {VK_CONTROL, "Control"},
    {VK_MENU, "Alt"},      {VK_INSERT, "Insert"},  {VK_LWIN, "Meta"},      {VK_RWIN, "Meta"},
};

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The page's name of the key: a name for the keys that type nothing, else the text it types
// with the keyboard's layout and the modifiers held now.
std::string key_name(UINT code, LPARAM lparam) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.code == code) return named.name;
  }
  if (code >= VK_F1 && code <= VK_F24) return "F" + std::to_string(code - VK_F1 + 1);
  BYTE state[256]{};
  if (!GetKeyboardState(state)) return {};
  wchar_t text[4]{};
  const UINT scan = (static_cast<UINT>(lparam) >> 16) & 0xff;
  // Flag 4: the call leaves the keyboard's dead-key state as it was.
  const int length = ToUnicode(code, scan, state, text, 4, 4);
  if (length != 1 || text[0] < 0x20) return {};
  return windows::utf8_from_wide(std::wstring_view(text, 1));
}

}  // namespace

std::optional<EarlyEvent> early_event(UINT message, WPARAM wparam, LPARAM lparam, RECT view, double scale) {
  int button = -1;
  bool down = true;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: button = 0; break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: button = 1; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: button = 2; break;
    case WM_LBUTTONUP: button = 0, down = false; break;
    case WM_MBUTTONUP: button = 1, down = false; break;
    case WM_RBUTTONUP: button = 2, down = false; break;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      EarlyKey key;
      key.down = message == WM_KEYDOWN;
      key.key = key_name(static_cast<UINT>(wparam), lparam);
      key.shift = held(VK_SHIFT);
      key.control = held(VK_CONTROL);
      key.alt = held(VK_MENU);
      if (key.key.empty()) return std::nullopt;
      return EarlyEvent(key);
    }
    default: return std::nullopt;
  }
  if (scale <= 0) scale = 1;
  EarlyPress press;
  press.down = down;
  press.button = button;
  press.x = (GET_X_LPARAM(lparam) - view.left) / scale;
  press.y = (GET_Y_LPARAM(lparam) - view.top) / scale;
  return EarlyEvent(press);
}

}  // namespace pictavo::shell::win32
