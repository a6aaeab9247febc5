#pragma once
// The strict reader under the settings file's text forms: a JSON document like nlohmann's own,
// except that a known key occurring twice in the settings object or in its shortcuts object
// fails the whole text.
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace pictavo {

// What the text's outermost value is: the whole record, or the shortcuts alone.
enum class SettingsJsonRoot { settings, shortcuts };

// An object or array and nothing after it but whitespace.
Result<nlohmann::json> parse_settings_json(std::string_view text, SettingsJsonRoot root);

}  // namespace pictavo
