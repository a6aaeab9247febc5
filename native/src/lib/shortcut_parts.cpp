#include "lib/program_parts.h"
#include "tray/apply_autostart.h"
#include "tray/hotkey_listener.h"
#include "tray/promotion.h"
#include "tray/shortcut_commands.h"

namespace pictavo {

void plug_shortcuts(ProgramParts& parts) {
  add_shortcut_commands(parts.commands);
  parts.steps.promote_tray_icon = [](shell::App& app) { (void)promote_tray_icon(app); };
  parts.steps.spawn_promotion_thread = spawn_promotion_thread;
  parts.steps.spawn_hotkey_thread = spawn_hotkey_thread;
  parts.steps.followups.apply_autostart = [](shell::App& app, bool enabled) { return apply_autostart(app, enabled); };
}

}  // namespace pictavo
