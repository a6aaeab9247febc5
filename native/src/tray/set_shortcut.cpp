#include "tray/set_shortcut.h"

#include "core/followups.h"
#include "core/settings_access.h"
#include "core/states.h"
#include "core/tool_table.h"
#include "core/window_management.h"
#include "os/hotkeys.h"
#include "os/services.h"
#include "tray/shortcut_text.h"

namespace pictavo {

namespace {

void wake_hotkey_thread(shell::App& app) {
  std::uint32_t thread = app.get_state<HotkeyControl>().thread_id.load();
  if (thread == 0) return;
  (void)app.get_state<os::Services>().hotkeys().post_reload(thread);
}

}  // namespace

Result<Settings> set_shortcut(shell::App& app, const std::string& action, const std::string& shortcut) {
  if (!is_valid_shortcut_text(shortcut)) return make_error("Use at least one modifier plus A-Z, 0-9 or F1-F12");
  const ToolRow* target = tool_by_shortcut_key(action);
  if (target == nullptr) return make_error("Unknown shortcut action");

  auto current = read_settings(app);
  if (!current) return current;
  // Byte for byte, against every other action's text.
  for (const auto& tool : kToolTable) {
    if (&tool != target && current->shortcuts.*tool.shortcut == shortcut) {
      return make_error("That shortcut is already assigned");
    }
  }

  auto stored = change_settings(app, [&](Settings& s) { s.shortcuts.*(target->shortcut) = shortcut; });
  if (!stored) return stored;

  wake_hotkey_thread(app);
  if (app.has_state<FollowUps>()) {
    if (auto& build_tray = app.get_state<FollowUps>().build_tray) {
      if (auto built = build_tray(app); !built) return make_error(shell_error_text(std::move(built).take_error()));
    }
  }
  return stored;
}

}  // namespace pictavo
