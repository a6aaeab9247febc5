#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pictavo {

// The global shortcut texts, one for each row of the tool table (core/tool_table.h).
struct ShortcutSettings {
  std::string region;
  std::string fixed_region;
  std::string window;
  std::string fullscreen;
  std::string color;
  std::string magnifier;
  std::string ruler;

  bool operator==(const ShortcutSettings&) const = default;
};

// All user configuration, in file order. The commands that store a value bound it; the record
// and the reader accept anything of the field's type.
struct Settings {
  std::string language;
  ShortcutSettings shortcuts;
  std::string capture_sound;
  std::uint32_t selection_width = 0;
  std::uint32_t selection_height = 0;
  std::string format;
  bool autostart = false;
  bool ruler_horizontal = false;
  std::uint32_t ruler_length = 0;
  std::uint32_t ruler_thickness = 0;
  double ruler_ppi = 0;
  bool ruler_compacted = false;
  bool ruler_readout_fit = false;
  std::string ruler_top_unit;
  std::string ruler_bottom_unit;
  std::optional<std::string> last_save_dir;  // a folder path, UTF-8 when it came from the file

  bool operator==(const Settings&) const = default;
};

// The ruler's sizes, logical pixels, as the commands that store them bound them.
inline constexpr std::uint32_t kMinRulerLength = 240;
inline constexpr std::uint32_t kMaxRulerLength = 2400;
inline constexpr std::uint32_t kMinRulerThickness = 44;
inline constexpr std::uint32_t kMaxRulerThickness = 240;

ShortcutSettings default_shortcuts();
Settings default_settings();

// A deep copy (the record owns its texts, so a plain copy already is one).
inline Settings clone_settings(const Settings& settings) { return settings; }

}  // namespace pictavo
