#include "core/settings_json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace pictavo {

using nlohmann::json;

namespace {

constexpr const char* kInvalidUtf8 = "path contains invalid UTF-8 characters";

// Order of the fields, which is also the order of the array form and of both writers.
const std::vector<std::string> kSettingsKeys{
    "language",          "shortcuts",       "capture_sound",     "selection_width",
    "selection_height",  "format",          "autostart",         "ruler_horizontal",
    "ruler_length",      "ruler_thickness", "ruler_ppi",         "ruler_compacted",
    "ruler_readout_fit", "ruler_top_unit",  "ruler_bottom_unit", "last_save_dir"};
const std::vector<std::string> kShortcutKeys{"region", "fixed_region", "window", "fullscreen",
                                             "color",  "magnifier",    "ruler"};

bool is_known(const std::vector<std::string>& keys, const std::string& key) {
  for (const auto& known : keys) {
    if (known == key) return true;
  }
  return false;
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
    const std::vector<std::string>* known = frame.role == Role::settings    ? &kSettingsKeys
                                            : frame.role == Role::shortcuts ? &kShortcutKeys
                                                                            : nullptr;
    if (known != nullptr && is_known(*known, value) && !frame.seen.insert(value).second) return false;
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
    bool is_shortcuts = parent.value.is_object() ? parent.key == "shortcuts" : parent.value.size() == 1;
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

Error wrong_type(const std::string& key) { return make_error("wrong type for " + key); }

Status read_text(const json& value, const std::string& key, std::string& out) {
  if (!value.is_string()) return wrong_type(key);
  out = value.get<std::string>();
  return {};
}

Status read_u32(const json& value, const std::string& key, std::uint32_t& out) {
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

Status read_flag(const json& value, const std::string& key, bool& out) {
  if (!value.is_boolean()) return wrong_type(key);
  out = value.get<bool>();
  return {};
}

// Calls read(index, value) for each present field, by key (object) or by position (array).
template <class Read>
Status for_each_field(const json& doc, const std::vector<std::string>& keys, Read read) {
  if (doc.is_object()) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      auto it = doc.find(keys[i]);
      if (it == doc.end()) continue;
      if (auto status = read(i, *it); !status) return status;
    }
    return {};
  }
  if (!doc.is_array()) return make_error("expected a JSON object or array");
  if (doc.size() > keys.size()) return make_error("too many values");
  for (std::size_t i = 0; i < doc.size(); ++i) {
    if (auto status = read(i, doc[i]); !status) return status;
  }
  return {};
}

Result<ShortcutSettings> shortcuts_from(const json& doc) {
  ShortcutSettings shortcuts = default_shortcuts();
  std::string* fields[] = {&shortcuts.region, &shortcuts.fixed_region, &shortcuts.window, &shortcuts.fullscreen,
                           &shortcuts.color,  &shortcuts.magnifier,    &shortcuts.ruler};
  auto status = for_each_field(doc, kShortcutKeys, [&](std::size_t i, const json& value) {
    return read_text(value, kShortcutKeys[i], *fields[i]);
  });
  if (!status) return std::move(status).take_error();
  return shortcuts;
}

Result<Settings> settings_from(const json& doc) {
  Settings s = default_settings();
  auto status = for_each_field(doc, kSettingsKeys, [&](std::size_t i, const json& value) -> Status {
    const std::string& key = kSettingsKeys[i];
    switch (i) {
      case 0: return read_text(value, key, s.language);
      case 1: {
        if (!value.is_object() && !value.is_array()) return wrong_type(key);
        auto shortcuts = shortcuts_from(value);
        if (!shortcuts) return std::move(shortcuts).take_error();
        s.shortcuts = std::move(shortcuts).value();
        return {};
      }
      case 2: return read_text(value, key, s.capture_sound);
      case 3: return read_u32(value, key, s.selection_width);
      case 4: return read_u32(value, key, s.selection_height);
      case 5: return read_text(value, key, s.format);
      case 6: return read_flag(value, key, s.autostart);
      case 7: return read_flag(value, key, s.ruler_horizontal);
      case 8: return read_u32(value, key, s.ruler_length);
      case 9: return read_u32(value, key, s.ruler_thickness);
      case 10:
        if (!value.is_number()) return wrong_type(key);
        s.ruler_ppi = value.get<double>();
        return {};
      case 11: return read_flag(value, key, s.ruler_compacted);
      case 12: return read_flag(value, key, s.ruler_readout_fit);
      case 13: return read_text(value, key, s.ruler_top_unit);
      case 14: return read_text(value, key, s.ruler_bottom_unit);
      case 15:
        if (value.is_null()) {
          s.last_save_dir.reset();
          return {};
        }
        if (!value.is_string()) return wrong_type(key);
        s.last_save_dir = value.get<std::string>();
        return {};
      default: return make_error("unexpected field");
    }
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
Result<std::string> write_settings(const Settings& s, int indent) {
  const bool pretty = indent > 0;
  const std::string colon = pretty ? ": " : ":";
  auto line_start = [&](int level) {
    return pretty ? "\n" + std::string(static_cast<std::size_t>(level * indent), ' ') : std::string();
  };

  std::vector<std::pair<std::string, std::string>> shortcut_members;
  const std::string* shortcut_values[] = {&s.shortcuts.region,     &s.shortcuts.fixed_region, &s.shortcuts.window,
                                          &s.shortcuts.fullscreen, &s.shortcuts.color,        &s.shortcuts.magnifier,
                                          &s.shortcuts.ruler};
  for (std::size_t i = 0; i < kShortcutKeys.size(); ++i) {
    auto text = quoted(*shortcut_values[i]);
    if (!text) return std::move(text).take_error();
    shortcut_members.emplace_back(kShortcutKeys[i], std::move(text).value());
  }
  std::string shortcuts = "{";
  for (std::size_t i = 0; i < shortcut_members.size(); ++i) {
    shortcuts += line_start(2) + "\"" + shortcut_members[i].first + "\"" + colon + shortcut_members[i].second;
    if (i + 1 < shortcut_members.size()) shortcuts += ",";
  }
  shortcuts += line_start(1) + "}";

  auto text_of = [](const std::string& value) { return quoted(value); };
  auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
  std::vector<Result<std::string>> values;
  values.reserve(kSettingsKeys.size());
  values.push_back(text_of(s.language));
  values.emplace_back(shortcuts);
  values.push_back(text_of(s.capture_sound));
  values.emplace_back(std::to_string(s.selection_width));
  values.emplace_back(std::to_string(s.selection_height));
  values.push_back(text_of(s.format));
  values.emplace_back(flag(s.autostart));
  values.emplace_back(flag(s.ruler_horizontal));
  values.emplace_back(std::to_string(s.ruler_length));
  values.emplace_back(std::to_string(s.ruler_thickness));
  values.emplace_back(number_text(s.ruler_ppi));
  values.emplace_back(flag(s.ruler_compacted));
  values.emplace_back(flag(s.ruler_readout_fit));
  values.push_back(text_of(s.ruler_top_unit));
  values.push_back(text_of(s.ruler_bottom_unit));
  values.push_back(s.last_save_dir ? text_of(*s.last_save_dir) : Result<std::string>(std::string("null")));

  std::string out = "{";
  for (std::size_t i = 0; i < kSettingsKeys.size(); ++i) {
    if (!values[i]) return make_error(values[i].error());
    out += line_start(1) + "\"" + kSettingsKeys[i] + "\"" + colon + values[i].value();
    if (i + 1 < kSettingsKeys.size()) out += ",";
  }
  out += line_start(0) + "}";
  return out;
}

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

Result<std::string> serialize_settings_pretty(const Settings& settings) { return write_settings(settings, 2); }

Result<std::string> serialize_settings(const Settings& settings) { return write_settings(settings, 0); }

}  // namespace pictavo
