#include "core/settings.h"

#include "core/tool_table.h"

namespace pictavo {

ShortcutSettings default_shortcuts() {
  ShortcutSettings shortcuts;
  for (const auto& tool : kToolTable) shortcuts.*tool.shortcut = tool.default_shortcut;
  return shortcuts;
}

Settings default_settings() {
  return Settings{
      .language = "en",
      .shortcuts = default_shortcuts(),
      .capture_sound = "shutter",
      .selection_width = 440,
      .selection_height = 440,
      .format = "png",
      .autostart = true,
      .ruler_horizontal = true,
      .ruler_length = 820,
      .ruler_thickness = 126,
      .ruler_ppi = 96.0,
      .ruler_compacted = false,
      .ruler_readout_fit = false,
      .ruler_top_unit = "cm",
      .ruler_bottom_unit = "px",
      .last_save_dir = std::nullopt,
  };
}

}  // namespace pictavo
