#include "core/settings_json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/strict_settings_json.h"
#include "core/tool_table.h"

namespace pictavo {

using nlohmann::json;

namespace {

constexpr const char* kInvalidUtf8 = "path contains invalid UTF-8 characters";

std::string_view key_of(const SettingsField& field) { return field.key; }
std::string_view key_of(const ToolRow& tool) { return tool.shortcut_key; }

Error wrong_type(std::string_view key) { return make_error("wrong type for " + std::string(key)); }

Result<ShortcutSettings> shortcuts_from(const json& doc);

Status read_value(const json& value, std::string_view key, std::string& out) {
  if (!value.is_string()) return wrong_type(key);
  out = value.get<std::string>();
  return {};
}

Status read_value(const json& value, std::string_view key, std::uint32_t& out) {
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
    out = static_cast<std::uint32_t>(value.get<std::uint64_t>());
    return {};
  }
  if (value.is_number_integer() && value.get<std::int64_t>() == 0) {  // "-0"
    out = 0;
    return {};
  }
  return wrong_type(key);
}

Status read_value(const json& value, std::string_view key, bool& out) {
  if (!value.is_boolean()) return wrong_type(key);
  out = value.get<bool>();
  return {};
}

Status read_value(const json& value, std::string_view key, double& out) {
  if (!value.is_number()) return wrong_type(key);
  out = value.get<double>();
  return {};
}

Status read_value(const json& value, std::string_view key, std::optional<std::string>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  if (!value.is_string()) return wrong_type(key);
  out = value.get<std::string>();
  return {};
}

Status read_value(const json& value, std::string_view key, ShortcutSettings& out) {
  if (!value.is_object() && !value.is_array()) return wrong_type(key);
  auto shortcuts = shortcuts_from(value);
  if (!shortcuts) return std::move(shortcuts).take_error();
  out = std::move(shortcuts).value();
  return {};
}

// Calls read(row, value) for each present field, by key (object) or by position (array).
template <class Rows, class Read>
Status for_each_field(const json& doc, const Rows& rows, Read read) {
  if (doc.is_object()) {
    for (const auto& row : rows) {
      auto it = doc.find(std::string(key_of(row)));
      if (it == doc.end()) continue;
      if (auto status = read(row, *it); !status) return status;
    }
    return {};
  }
  if (!doc.is_array()) return make_error("expected a JSON object or array");
  if (doc.size() > rows.size()) return make_error("too many values");
  for (std::size_t i = 0; i < doc.size(); ++i) {
    if (auto status = read(rows[i], doc[i]); !status) return status;
  }
  return {};
}

Result<ShortcutSettings> shortcuts_from(const json& doc) {
  ShortcutSettings shortcuts = default_shortcuts();
  auto status = for_each_field(doc, kToolTable, [&](const ToolRow& tool, const json& value) {
    return read_value(value, tool.shortcut_key, shortcuts.*tool.shortcut);
  });
  if (!status) return std::move(status).take_error();
  return shortcuts;
}

Result<Settings> settings_from(const json& doc) {
  Settings s = default_settings();
  auto status = for_each_field(doc, kSettingsFields, [&](const SettingsField& field, const json& value) {
    return std::visit([&](auto member) { return read_value(value, field.key, s.*member); }, field.member);
  });
  if (!status) return std::move(status).take_error();
  return s;
}

// One JSON string; the only failure is text that is not valid UTF-8.
Result<std::string> quoted(const std::string& text) {
  try {
    return json(text).dump();
  } catch (const json::type_error&) {
    return make_error(kInvalidUtf8);
  }
}

// The shortest decimal that reads back as the same value, never with an exponent; a whole
// number keeps ".0".
std::string number_text(double value) {
  if (!std::isfinite(value)) return json(value).dump();
  char buffer[512];  // the shortest fixed form of any double is under 350 characters
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return json(value).dump();
  std::string text(buffer, end);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// Writes the record with `indent` spaces per level, or compact when indent is 0.
class SettingsWriter {
 public:
  explicit SettingsWriter(int indent) : indent_(indent) {}

  Result<std::string> record(const Settings& s) const {
    return object(kSettingsFields, 0, [&](const SettingsField& field) {
      return std::visit([&](auto member) { return value(s.*member, 1); }, field.member);
    });
  }

 private:
  static Result<std::string> value(const std::string& text, int) { return quoted(text); }
  static Result<std::string> value(std::uint32_t number, int) { return std::to_string(number); }
  static Result<std::string> value(bool flag, int) { return std::string(flag ? "true" : "false"); }
  static Result<std::string> value(double number, int) { return number_text(number); }
  static Result<std::string> value(const std::optional<std::string>& text, int) {
    return text ? quoted(*text) : Result<std::string>(std::string("null"));
  }
  Result<std::string> value(const ShortcutSettings& shortcuts, int level) const {
    return object(kToolTable, level, [&](const ToolRow& tool) { return quoted(shortcuts.*tool.shortcut); });
  }

  // The members one level deeper than the braces, which stand at `level`.
  template <class Rows, class Value>
  Result<std::string> object(const Rows& rows, int level, Value value_of) const {
    const std::string colon = indent_ > 0 ? ": " : ":";
    std::string out = "{";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto text = value_of(rows[i]);
      if (!text) return std::move(text).take_error();
      out += line_start(level + 1) + "\"" + std::string(key_of(rows[i])) + "\"" + colon + *text;
      if (i + 1 < rows.size()) out += ",";
    }
    return out + line_start(level) + "}";
  }

  std::string line_start(int level) const {
    return indent_ > 0 ? "\n" + std::string(static_cast<std::size_t>(level * indent_), ' ') : std::string();
  }

  int indent_;
};

}  // namespace

Result<Settings> deserialize_settings(std::string_view text) {
  auto doc = parse_settings_json(text, SettingsJsonRoot::settings);
  if (!doc) return std::move(doc).take_error();
  return settings_from(*doc);
}

Result<ShortcutSettings> deserialize_shortcut_settings(std::string_view text) {
  auto doc = parse_settings_json(text, SettingsJsonRoot::shortcuts);
  if (!doc) return std::move(doc).take_error();
  return shortcuts_from(*doc);
}

Result<std::string> serialize_settings_pretty(const Settings& settings) { return SettingsWriter(2).record(settings); }

Result<std::string> serialize_settings(const Settings& settings) { return SettingsWriter(0).record(settings); }

}  // namespace pictavo
