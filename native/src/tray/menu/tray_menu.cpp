#include "tray/menu/tray_menu.h"

#include <array>
#include <optional>
#include <vector>

#include "core/followups.h"
#include "core/settings_file.h"
#include "core/states.h"
#include "core/window_management.h"
#include "tray/icons/painted_icons.h"

namespace pictavo {
namespace {

struct EntryText {
  const char* id;
  const char* english;
  const char* dutch;
  std::string ShortcutSettings::*shortcut;  // nullptr: the label stands alone
};

constexpr std::array<EntryText, 9> kEntries = {{
    {"open", "Open Pictavo", "Pictavo openen", nullptr},
    {"variable", "Region (2 clicks)", "Regio (2 klikken)", &ShortcutSettings::region},
    {"region", "Fixed region", "Vaste regio", &ShortcutSettings::fixed_region},
    {"window", "Window", "Venster", &ShortcutSettings::window},
    {"full", "Fullscreen", "Fullscreen", &ShortcutSettings::fullscreen},
    {"color", "Color Picker", "Kleurkiezer", &ShortcutSettings::color},
    {"magnifier", "Magnifier", "Vergrootglas", &ShortcutSettings::magnifier},
    {"ruler", "Pixel Ruler", "Pixel Ruler", &ShortcutSettings::ruler},
    {"quit", "Quit", "Afsluiten", nullptr},
}};

// Separators follow these entries of kEntries: after "open", "full" and "ruler".
constexpr std::array<std::size_t, 3> kSeparatorsAfter = {0, 4, 7};

bool is_tool(const std::string& id) {
  return id == "variable" || id == "region" || id == "window" || id == "full" || id == "color" || id == "magnifier";
}

const FollowUps* followups(shell::App& app) {
  return app.has_state<FollowUps>() ? &app.get_state<FollowUps>() : nullptr;
}

void quit(shell::App& app) {
  (void)app.get_state<Quitting>().value.exchange(true);
  // Nothing is saved at exit, but every change already answered reaches the disk first.
  flush_settings_saves(app);
  if (app.request_exit(0)) return;
  app.release_shell_resources();
  app.exit_process(0);
}

}  // namespace

Settings settings_for_tray(shell::App& app) {
  auto lock = app.get_state<SettingsState>().lock_to_read();
  if (!lock) return default_settings();
  return clone_settings(**lock);
}

Result<shell::Menu> make_tray_menu(shell::App& app, const Settings& settings) {
  const bool dutch = settings.language == "nl";
  std::vector<shell::MenuEntry> items;
  for (const auto& entry : kEntries) {
    std::string label = dutch ? entry.dutch : entry.english;
    if (entry.shortcut) label += "\t" + settings.shortcuts.*entry.shortcut;
    auto item = app.icon_menu_item(entry.id, std::move(label), true, paint_menu_icon(entry.id), std::nullopt);
    if (!item) return std::move(item).take_error();
    items.push_back(std::move(*item));
  }
  std::vector<shell::MenuEntry> separators;
  for (std::size_t i = 0; i < kSeparatorsAfter.size(); ++i) {
    auto separator = app.menu_separator();
    if (!separator) return std::move(separator).take_error();
    separators.push_back(std::move(*separator));
  }
  std::vector<shell::MenuEntry> entries;
  std::size_t next_separator = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    entries.push_back(std::move(items[i]));
    if (next_separator < kSeparatorsAfter.size() && kSeparatorsAfter[next_separator] == i) {
      entries.push_back(std::move(separators[next_separator++]));
    }
  }
  return app.create_menu(std::move(entries));
}

Status build_tray(shell::App& app) {
  Settings settings = settings_for_tray(app);
  auto menu = make_tray_menu(app, settings);
  if (!menu) return std::move(menu).take_error();

  if (auto tray = app.find_tray(kTrayId)) {
    if (auto s = tray->set_menu(std::move(*menu)); !s) return s;
    if (auto s = tray->set_icon(paint_tray_icon()); !s) return s;
    if (auto s = tray->set_tooltip(kTrayTooltip); !s) return s;
    return tray->set_visible(true);
  }
  shell::TraySpec spec{
      .id = kTrayId,
      .icon = paint_tray_icon(),
      .tooltip = kTrayTooltip,
      .menu = std::move(*menu),
      .menu_on_left_click = false,
      .on_menu_event = on_tray_menu_event,
      .on_icon_event = on_tray_icon_event,
  };
  auto created = app.create_tray(std::move(spec));
  if (!created) return std::move(created).take_error();
  return (*created)->set_visible(true);
}

void on_tray_menu_event(shell::App& app, const std::string& item_id) {
  if (item_id == "open") {
    show_main_window(app);
  } else if (is_tool(item_id)) {
    if (auto* steps = followups(app); steps && steps->launch_tool) steps->launch_tool(app, item_id);
  } else if (item_id == "ruler") {
    if (auto* steps = followups(app); steps && steps->show_ruler) steps->show_ruler(app);
  } else if (item_id == "quit") {
    quit(app);
  }
}

void on_tray_icon_event(shell::App& app, const shell::TrayIconEvent& event) {
  if (event.kind == shell::TrayEventKind::click && event.button == shell::MouseButton::left &&
      event.state == shell::ButtonState::released) {
    show_main_window(app);
  }
}

}  // namespace pictavo
