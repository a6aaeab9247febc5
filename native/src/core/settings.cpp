/*
 * Builds the default settings, filling each shortcut from its tool-table row through that row's
 * member pointer.
 */
#include "core/settings.h"

#include "core/tool_table.h"

namespace pictavo {

ShortcutSettings default_shortcuts() {
  ShortcutSettings shortcuts;
  for (const auto& tool : kToolTable) shortcuts.*tool.shortcut = tool.default_shortcut;
  return shortcuts;
}

Settings default_settings() { return Settings{}; }

}  // namespace pictavo
