#pragma once
// The six capture tools and the ruler, one row each: everything the settings file, the
// shortcut command, the global shortcuts and the tray menu know about them.
#include <array>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace pictavo {

struct ToolRow {
  std::string_view id;                      // as pages, commands and the tray menu name it
  bool captures;                            // false: the ruler, which is shown, not started
  std::string_view shortcut_key;            // the key in the settings file and set_shortcut's action
  std::string ShortcutSettings::*shortcut;  // that shortcut's field
  std::string_view default_shortcut;
  std::string_view english_label;
  std::string_view dutch_label;
  int hotkey_id;              // the lower id keeps a combination two shortcuts share
  bool menu_separator_after;  // in the tray menu
};

// In the order of the settings file's shortcuts, which is also the tray menu's.
inline constexpr std::array<ToolRow, 7> kToolTable{{
    {.id = "variable",
     .captures = true,
     .shortcut_key = "region",
     .shortcut = &ShortcutSettings::region,
     .default_shortcut = "Ctrl+Shift+1",
     .english_label = "Region (2 clicks)",
     .dutch_label = "Regio (2 klikken)",
     .hotkey_id = 1,
     .menu_separator_after = false},
    {.id = "region",
     .captures = true,
     .shortcut_key = "fixed_region",
     .shortcut = &ShortcutSettings::fixed_region,
     .default_shortcut = "Ctrl+Shift+2",
     .english_label = "Fixed region",
     .dutch_label = "Vaste regio",
     .hotkey_id = 2,
     .menu_separator_after = false},
    {.id = "window",
     .captures = true,
     .shortcut_key = "window",
     .shortcut = &ShortcutSettings::window,
     .default_shortcut = "Ctrl+Shift+3",
     .english_label = "Window",
     .dutch_label = "Venster",
     .hotkey_id = 5,
     .menu_separator_after = false},
    {.id = "full",
     .captures = true,
     .shortcut_key = "fullscreen",
     .shortcut = &ShortcutSettings::fullscreen,
     .default_shortcut = "Ctrl+Shift+4",
     .english_label = "Fullscreen",
     .dutch_label = "Fullscreen",
     .hotkey_id = 6,
     .menu_separator_after = true},
    {.id = "color",
     .captures = true,
     .shortcut_key = "color",
     .shortcut = &ShortcutSettings::color,
     .default_shortcut = "Ctrl+Shift+C",
     .english_label = "Color Picker",
     .dutch_label = "Kleurkiezer",
     .hotkey_id = 3,
     .menu_separator_after = false},
    {.id = "magnifier",
     .captures = true,
     .shortcut_key = "magnifier",
     .shortcut = &ShortcutSettings::magnifier,
     .default_shortcut = "Ctrl+Shift+M",
     .english_label = "Magnifier",
     .dutch_label = "Vergrootglas",
     .hotkey_id = 7,
     .menu_separator_after = false},
    {.id = "ruler",
     .captures = false,
     .shortcut_key = "ruler",
     .shortcut = &ShortcutSettings::ruler,
     .default_shortcut = "Ctrl+Shift+R",
     .english_label = "Pixel Ruler",
     .dutch_label = "Pixel Ruler",
     .hotkey_id = 4,
     .menu_separator_after = true},
}};

// The row with this id, shortcut key or hotkey id, or nullptr.
const ToolRow* tool_by_id(std::string_view id);
const ToolRow* tool_by_shortcut_key(std::string_view key);
const ToolRow* tool_by_hotkey_id(int id);

}  // namespace pictavo
