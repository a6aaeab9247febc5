#include "tray/shortcut_commands.h"

#include <string>

#include "core/settings_commands.h"
#include "tray/set_shortcut.h"

namespace pictavo {

void add_shortcut_commands(CommandTable& table) {
  table.add<std::string, std::string>("set_shortcut", {"action", "shortcut"},
                                      [](shell::App& app, const std::string& action, const std::string& shortcut) {
                                        return settings_answer(set_shortcut(app, action, shortcut));
                                      });
}

}  // namespace pictavo
