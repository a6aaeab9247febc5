#pragma once
// The text forms of the settings record, field by field: the reader (on the strict JSON reader of
// core/strict_settings_json.h), the pretty file form and the compact form of command answers.
#include <string>
#include <string_view>

#include "base/result.h"
#include "core/settings.h"

namespace pictavo {

Result<Settings> deserialize_settings(std::string_view text);
Result<ShortcutSettings> deserialize_shortcut_settings(std::string_view text);

// Pretty form of the settings file: two-space indent, no line break after the final brace.
Result<std::string> serialize_settings_pretty(const Settings& settings);
// Compact form of command answers: the same members, no whitespace.
Result<std::string> serialize_settings(const Settings& settings);

}  // namespace pictavo
