#include "core/settings.h"

namespace pictavo {

ShortcutSettings default_shortcuts() {
  return ShortcutSettings{
      .region = "Ctrl+Shift+1",
      .fixed_region = "Ctrl+Shift+2",
      .window = "Ctrl+Shift+3",
      .fullscreen = "Ctrl+Shift+4",
      .color = "Ctrl+Shift+C",
      .magnifier = "Ctrl+Shift+M",
      .ruler = "Ctrl+Shift+R",
  };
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
