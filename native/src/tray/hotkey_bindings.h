#pragma once
// The seven hotkeys: their ids, the shortcut text each is registered from, and what a press
// starts.
#include <array>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace pictavo {

struct HotkeyBinding {
  int id;
  std::string_view action;              // the ShortcutSettings field's name
  std::string ShortcutSettings::*text;  // that field
  std::string_view tool;                // the capture tool a press starts; empty: the ruler
};

// In the order of their ids, 1 to 7.
inline const std::array<HotkeyBinding, 7> kHotkeyBindings{{
    {1, "region", &ShortcutSettings::region, "variable"},
    {2, "fixed_region", &ShortcutSettings::fixed_region, "region"},
    {3, "color", &ShortcutSettings::color, "color"},
    {4, "ruler", &ShortcutSettings::ruler, ""},
    {5, "window", &ShortcutSettings::window, "window"},
    {6, "fullscreen", &ShortcutSettings::fullscreen, "full"},
    {7, "magnifier", &ShortcutSettings::magnifier, "magnifier"},
}};

// The binding with this id or of this action, or nullptr.
const HotkeyBinding* binding_for_id(int id);
const HotkeyBinding* binding_for_action(std::string_view action);

}  // namespace pictavo
