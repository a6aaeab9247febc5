#include "core/settings_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/tool_table.h"

namespace pictavo {

using nlohmann::json;

namespace {

constexpr const char* kInvalidUtf8 = "path contains invalid UTF-8 characters";

constexpr std::size_t shortcuts_position() {
  std::size_t i = 0;
  while (!std::holds_alternative<ShortcutSettings Settings::*>(kSettingsFields[i].member)) ++i;
  return i;
}
constexpr std::size_t kShortcutsPosition = shortcuts_position();
constexpr std::string_view kShortcutsKey = kSettingsFields[kShortcutsPosition].key;

std::string_view key_of(const SettingsField& field) { return field.key; }
std::string_view key_of(const ToolRow& tool) { return tool.shortcut_key; }

template <class Rows>
bool is_known(const Rows& rows, std::string_view key) {
  return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return key_of(row) == key; });
}

// Builds the document like nlohmann's own DOM parser, but fails on a known key that occurs twice
// in the settings object or in its shortcuts object; the plain DOM would keep the last one.
class StrictSettingsSax : public nlohmann::json_sax<json> {
 public:
  enum class Role { settings, shortcuts, other };

  explicit StrictSettingsSax(Role root_role) : root_role_(root_role) {}

  json result;

  bool null() override { return add(json(nullptr)); }
  bool boolean(bool value) override { return add(json(value)); }
  bool number_integer(number_integer_t value) override { return add(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return add(json(value)); }
  bool number_float(number_float_t value, const string_t&) override {
    // A number too large for a double would be written back as null: refuse it here.
    if (!std::isfinite(value)) return false;
    return add(json(value));
  }
  bool string(string_t& value) override { return add(json(value)); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(json::object()); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& value) override {
    Frame& frame = frames_.back();
    bool known = frame.role == Role::settings    ? is_known(kSettingsFields, value)
                 : frame.role == Role::shortcuts ? is_known(kToolTable, value)
                                                 : false;
    if (known && !frame.seen.insert(value).second) return false;
    frame.key = value;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Frame {
    json value;
    Role role;
    std::string key;
    std::set<std::string> seen;
  };

  Role child_role() const {
    if (frames_.empty()) return root_role_;
    const Frame& parent = frames_.back();
    if (parent.role != Role::settings) return Role::other;
    bool is_shortcuts =
        parent.value.is_object() ? parent.key == kShortcutsKey : parent.value.size() == kShortcutsPosition;
    return is_shortcuts ? Role::shortcuts : Role::other;
  }

  bool open(json container) {
    frames_.push_back(Frame{std::move(container), child_role(), {}, {}});
    return true;
  }

  bool close() {
    json value = std::move(frames_.back().value);
    frames_.pop_back();
    return add(std::move(value));
  }

  bool add(json value) {
    if (frames_.empty()) {
      result = std::move(value);
      return true;
    }
    Frame& frame = frames_.back();
    if (frame.value.is_object()) {
      // A repeated unknown key keeps the first value; it is dropped anyway.
      frame.value.emplace(frame.key, std::move(value));
    } else {
      frame.value.push_back(std::move(value));
    }
    return true;
  }

  Role root_role_;
  std::vector<Frame> frames_;
};

Result<json> parse_strict(std::string_view text, StrictSettingsSax::Role root_role) {
  std::size_t start = text.find_first_not_of(" \t\n\r");
  if (start == std::string_view::npos || (text[start] != '{' && text[start] != '[')) {
    return make_error("expected a JSON object or array");
  }
  // The reader stops at a NUL byte as at the end of the text; whatever follows it would be
  // ignored, so a NUL anywhere is text after the value.
  if (text.find('\0') != std::string_view::npos) return make_error("text after the settings value");
  StrictSettingsSax sax(root_role);
  if (!json::sax_parse(text.begin(), text.end(), &sax, json::input_format_t::json, /*strict=*/true)) {
    return make_error("not valid settings JSON");
  }
  return std::move(sax.result);
}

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
  auto doc = parse_strict(text, StrictSettingsSax::Role::settings);
  if (!doc) return std::move(doc).take_error();
  return settings_from(*doc);
}

Result<ShortcutSettings> deserialize_shortcut_settings(std::string_view text) {
  auto doc = parse_strict(text, StrictSettingsSax::Role::shortcuts);
  if (!doc) return std::move(doc).take_error();
  return shortcuts_from(*doc);
}

Result<std::string> serialize_settings_pretty(const Settings& settings) { return SettingsWriter(2).record(settings); }

Result<std::string> serialize_settings(const Settings& settings) { return SettingsWriter(0).record(settings); }

}  // namespace pictavo
