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
  int hotkey_id;                            // the lower id keeps a combination two shortcuts share
  std::string_view shortcut_key;            // the key in the settings file and set_shortcut's action
  std::string ShortcutSettings::*shortcut;  // that shortcut's field
  std::string_view default_shortcut;
  bool menu_separator_after;  // in the tray menu
  std::string_view english_label;
  std::string_view dutch_label;
};

// In the order of the settings file's shortcuts, which is also the tray menu's.
inline constexpr std::array<ToolRow, 7> kToolTable{{
    {"variable", true, 1, "region", &ShortcutSettings::region, "Ctrl+Shift+1", false, "Region (2 clicks)",
     "Regio (2 klikken)"},
    {"region", true, 2, "fixed_region", &ShortcutSettings::fixed_region, "Ctrl+Shift+2", false, "Fixed region",
     "Vaste regio"},
    {"window", true, 5, "window", &ShortcutSettings::window, "Ctrl+Shift+3", false, "Window", "Venster"},
    {"full", true, 6, "fullscreen", &ShortcutSettings::fullscreen, "Ctrl+Shift+4", true, "Fullscreen", "Fullscreen"},
    {"color", true, 3, "color", &ShortcutSettings::color, "Ctrl+Shift+C", false, "Color Picker", "Kleurkiezer"},
    {"magnifier", true, 7, "magnifier", &ShortcutSettings::magnifier, "Ctrl+Shift+M", false, "Magnifier",
     "Vergrootglas"},
    {"ruler", false, 4, "ruler", &ShortcutSettings::ruler, "Ctrl+Shift+R", true, "Pixel Ruler", "Pixel Ruler"},
}};

// The row with this id, shortcut key or hotkey id, or nullptr.
const ToolRow* tool_by_id(std::string_view id);
const ToolRow* tool_by_shortcut_key(std::string_view key);
const ToolRow* tool_by_hotkey_id(int id);

}  // namespace pictavo
