#pragma once
// The settings record and its field table. A setting is one member of Settings (type and
// default) and one row of kSettingsFields (its key in the file, and the bounds the commands
// that store it keep it within); the readers, writers and setters all follow from those two.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace pictavo {

// The global shortcut texts, one for each row of the tool table (core/tool_table.h), which also
// holds their keys and defaults.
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

ShortcutSettings default_shortcuts();

// All user configuration, in file order, each member with its default. The record and the
// reader accept anything of the field's type; only the setters keep a value within its bounds.
struct Settings {
  std::string language = "en";
  ShortcutSettings shortcuts = default_shortcuts();
  std::string capture_sound = "shutter";
  std::uint32_t selection_width = 440;
  std::uint32_t selection_height = 440;
  std::string format = "png";
  bool autostart = true;
  bool ruler_horizontal = true;
  std::uint32_t ruler_length = 820;
  std::uint32_t ruler_thickness = 126;
  double ruler_ppi = 96.0;
  bool ruler_compacted = false;
  bool ruler_readout_fit = false;
  std::string ruler_top_unit = "cm";
  std::string ruler_bottom_unit = "px";
  std::optional<std::string> last_save_dir;  // a folder path, UTF-8 when it came from the file

  bool operator==(const Settings&) const = default;
};

// How a field is read and written follows from its member's type.
using SettingsMember =
    std::variant<std::string Settings::*, std::uint32_t Settings::*, bool Settings::*, double Settings::*,
                 std::optional<std::string> Settings::*, ShortcutSettings Settings::*>;

// Both ends included; a double holds every 32-bit unsigned value exactly.
struct SettingBounds {
  double lowest;
  double highest;
};

struct SettingsField {
  std::string_view key;
  SettingsMember member;
  std::optional<SettingBounds> bounds = std::nullopt;
};

// Order of the fields, which is also the order of the array form and of both writers. The
// shortcuts' own order is the tool table's.
inline constexpr std::array<SettingsField, 16> kSettingsFields{{
    {"language", &Settings::language},
    {"shortcuts", &Settings::shortcuts},
    {"capture_sound", &Settings::capture_sound},
    {"selection_width", &Settings::selection_width, SettingBounds{16, 16384}},
    {"selection_height", &Settings::selection_height, SettingBounds{16, 16384}},
    {"format", &Settings::format},
    {"autostart", &Settings::autostart},
    {"ruler_horizontal", &Settings::ruler_horizontal},
    {"ruler_length", &Settings::ruler_length, SettingBounds{240, 2400}},
    {"ruler_thickness", &Settings::ruler_thickness, SettingBounds{44, 240}},
    {"ruler_ppi", &Settings::ruler_ppi, SettingBounds{40, 400}},
    {"ruler_compacted", &Settings::ruler_compacted},
    {"ruler_readout_fit", &Settings::ruler_readout_fit},
    {"ruler_top_unit", &Settings::ruler_top_unit},
    {"ruler_bottom_unit", &Settings::ruler_bottom_unit},
    {"last_save_dir", &Settings::last_save_dir},
}};

template <auto Member>
using SettingValue = std::remove_cvref_t<decltype(std::declval<Settings&>().*Member)>;

template <auto Member>
constexpr SettingsField field_of() {
  for (const SettingsField& field : kSettingsFields) {
    if (field.member == SettingsMember(Member)) return field;
  }
  throw "no row for this member";  // not a constant expression: the build fails
}

template <auto Member>
constexpr SettingBounds bounds_of() {
  constexpr std::optional<SettingBounds> bounds = field_of<Member>().bounds;
  static_assert(bounds.has_value(), "this setting has no bounds");
  return *bounds;
}

// A bounded field's ends, in the field's own type.
template <auto Member>
inline constexpr SettingValue<Member> kLowest = static_cast<SettingValue<Member>>(bounds_of<Member>().lowest);
template <auto Member>
inline constexpr SettingValue<Member> kHighest = static_cast<SettingValue<Member>>(bounds_of<Member>().highest);

// The value raised or lowered into the field's bounds.
template <auto Member>
constexpr SettingValue<Member> within_bounds(SettingValue<Member> value) {
  return std::clamp(value, kLowest<Member>, kHighest<Member>);
}

Settings default_settings();

// A deep copy (the record owns its texts, so a plain copy already is one).
inline Settings clone_settings(const Settings& settings) { return settings; }

}  // namespace pictavo
