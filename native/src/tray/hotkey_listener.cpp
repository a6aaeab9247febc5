#include "tray/hotkey_listener.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/detached_thread.h"
#include "core/followups.h"
#include "core/settings_access.h"
#include "core/states.h"
#include "os/services.h"
#include "tray/hotkey_bindings.h"
#include "tray/shortcut_text.h"

namespace pictavo {

namespace {

ShortcutSettings current_shortcuts(shell::App& app) {
  auto settings = read_settings(app);
  return settings ? settings->shortcuts : default_shortcuts();
}

}  // namespace

Status spawn_hotkey_thread(shell::App& app) {
  return spawn_detached_thread([&app] { run_hotkey_listener(app); });
}

void run_hotkey_listener(shell::App& app) {
  auto opened = app.get_state<os::Services>().hotkeys().open_listener();
  if (!opened) {
    std::fprintf(stderr, "Pictavo shortcuts: %s\n", opened.error().c_str());
    return;
  }
  os::HotkeyListener& listener = **opened;
  app.get_state<HotkeyControl>().thread_id.exchange(listener.thread_id());
  register_hotkeys(app, listener);
  for (;;) {
    auto message = listener.next_message();
    switch (message.kind) {
      case os::HotkeyMessage::Kind::ended: return;
      case os::HotkeyMessage::Kind::reload: register_hotkeys(app, listener); break;
      case os::HotkeyMessage::Kind::pressed: act_on_hotkey(app, message.id); break;
    }
  }
}

void register_hotkeys(shell::App& app, os::HotkeyListener& listener) {
  ShortcutSettings shortcuts = current_shortcuts(app);
  for (const ToolRow* tool : hotkeys_in_id_order()) listener.unregister_hotkey(tool->hotkey_id);
  // Texts that differ only in the key letter's case, the modifiers' order or leading zeros
  // name one combination; the lower id keeps it.
  std::vector<os::HotkeyCombination> taken;
  for (const ToolRow* tool : hotkeys_in_id_order()) {
    auto combination = parse_shortcut_text(shortcuts.*tool->shortcut);
    if (!combination) continue;
    if (std::find(taken.begin(), taken.end(), *combination) != taken.end()) continue;
    if (listener.register_hotkey(tool->hotkey_id, *combination)) taken.push_back(*combination);
  }
}

void act_on_hotkey(shell::App& app, int id) {
  const ToolRow* tool = tool_by_hotkey_id(id);
  if (tool == nullptr || !app.has_state<FollowUps>()) return;
  auto& followups = app.get_state<FollowUps>();
  if (!tool->captures) {
    if (followups.show_ruler) followups.show_ruler(app);
  } else if (followups.launch_tool) {
    followups.launch_tool(app, std::string(tool->id));
  }
}

}  // namespace pictavo
