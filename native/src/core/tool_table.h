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
    {"variable", true, "region", &ShortcutSettings::region, "Ctrl+Shift+1", "Region (2 clicks)", "Regio (2 klikken)",
     1, false},
    {"region", true, "fixed_region", &ShortcutSettings::fixed_region, "Ctrl+Shift+2", "Fixed region", "Vaste regio",
     2, false},
    {"window", true, "window", &ShortcutSettings::window, "Ctrl+Shift+3", "Window", "Venster", 5, false},
    {"full", true, "fullscreen", &ShortcutSettings::fullscreen, "Ctrl+Shift+4", "Fullscreen", "Fullscreen", 6, true},
    {"color", true, "color", &ShortcutSettings::color, "Ctrl+Shift+C", "Color Picker", "Kleurkiezer", 3, false},
    {"magnifier", true, "magnifier", &ShortcutSettings::magnifier, "Ctrl+Shift+M", "Magnifier", "Vergrootglas", 7,
     false},
    {"ruler", false, "ruler", &ShortcutSettings::ruler, "Ctrl+Shift+R", "Pixel Ruler", "Pixel Ruler", 4, true},
}};

// The row with this id, shortcut key or hotkey id, or nullptr.
const ToolRow* tool_by_id(std::string_view id);
const ToolRow* tool_by_shortcut_key(std::string_view key);
const ToolRow* tool_by_hotkey_id(int id);

}  // namespace pictavo
