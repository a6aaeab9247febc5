#include "tray/menu/tray_menu.h"

#include <optional>
#include <string_view>
#include <vector>

#include "core/followups.h"
#include "core/settings_access.h"
#include "core/settings_file.h"
#include "core/states.h"
#include "core/tool_table.h"
#include "core/window_management.h"
#include "icons/painted_icons.h"

namespace pictavo {
namespace {

// The entries before and after the tools.
struct OwnEntry {
  const char* id;
  const char* english;
  const char* dutch;
};
constexpr OwnEntry kOpenEntry = {"open", "Open Pictavo", "Pictavo openen"};
constexpr OwnEntry kQuitEntry = {"quit", "Quit", "Afsluiten"};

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
  auto settings = read_settings(app);
  return settings ? std::move(settings).value() : default_settings();
}

Result<shell::Menu> make_tray_menu(shell::App& app, const Settings& settings) {
  const bool dutch = settings.language == "nl";
  // Every item is made before any separator; then they are laid out together.
  std::vector<shell::MenuEntry> items;
  std::vector<std::size_t> separators_after;  // positions in items
  auto add_item = [&](std::string_view id, std::string label, bool separator_after) -> Status {
    auto item = app.icon_menu_item(std::string(id), std::move(label), true, paint_menu_icon(id), std::nullopt);
    if (!item) return std::move(item).take_error();
    if (separator_after) separators_after.push_back(items.size());
    items.push_back(std::move(*item));
    return {};
  };
  auto add_own = [&](const OwnEntry& entry, bool separator_after) {
    return add_item(entry.id, dutch ? entry.dutch : entry.english, separator_after);
  };

  if (auto s = add_own(kOpenEntry, true); !s) return std::move(s).take_error();
  for (const auto& tool : kToolTable) {
    std::string label(dutch ? tool.dutch_label : tool.english_label);
    label += "\t" + settings.shortcuts.*tool.shortcut;
    if (auto s = add_item(tool.id, std::move(label), tool.menu_separator_after); !s) return std::move(s).take_error();
  }
  if (auto s = add_own(kQuitEntry, false); !s) return std::move(s).take_error();

  std::vector<shell::MenuEntry> separators;
  for (std::size_t i = 0; i < separators_after.size(); ++i) {
    auto separator = app.menu_separator();
    if (!separator) return std::move(separator).take_error();
    separators.push_back(std::move(*separator));
  }
  std::vector<shell::MenuEntry> entries;
  std::size_t next_separator = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    entries.push_back(std::move(items[i]));
    if (next_separator < separators_after.size() && separators_after[next_separator] == i) {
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
  } else if (const ToolRow* tool = tool_by_id(item_id); tool && tool->captures) {
    if (auto* steps = followups(app); steps && steps->launch_tool) steps->launch_tool(app, item_id);
  } else if (tool) {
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
