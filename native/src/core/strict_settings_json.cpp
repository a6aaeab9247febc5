#include "core/strict_settings_json.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <variant>
#include <vector>

#include "core/tool_table.h"

namespace pictavo {

using nlohmann::json;

namespace {

constexpr std::size_t shortcuts_position() {
  std::size_t i = 0;
  while (!std::holds_alternative<ShortcutSettings Settings::*>(kSettingsFields[i].member)) ++i;
  return i;
}
constexpr std::size_t kShortcutsPosition = shortcuts_position();
constexpr std::string_view kShortcutsKey = kSettingsFields[kShortcutsPosition].key;

bool is_settings_key(std::string_view key) {
  return std::any_of(kSettingsFields.begin(), kSettingsFields.end(),
                     [&](const SettingsField& field) { return field.key == key; });
}
bool is_shortcut_key(std::string_view key) {
  return std::any_of(kToolTable.begin(), kToolTable.end(),
                     [&](const ToolRow& tool) { return tool.shortcut_key == key; });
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
    bool known = frame.role == Role::settings    ? is_settings_key(value)
                 : frame.role == Role::shortcuts ? is_shortcut_key(value)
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

}  // namespace

Result<json> parse_settings_json(std::string_view text, SettingsJsonRoot root) {
  std::size_t start = text.find_first_not_of(" \t\n\r");
  if (start == std::string_view::npos || (text[start] != '{' && text[start] != '[')) {
    return make_error("expected a JSON object or array");
  }
  // The reader stops at a NUL byte as at the end of the text; whatever follows it would be
  // ignored, so a NUL anywhere is text after the value.
  if (text.find('\0') != std::string_view::npos) return make_error("text after the settings value");
  StrictSettingsSax sax(root == SettingsJsonRoot::settings ? StrictSettingsSax::Role::settings
                                                           : StrictSettingsSax::Role::shortcuts);
  if (!json::sax_parse(text.begin(), text.end(), &sax, json::input_format_t::json, /*strict=*/true)) {
    return make_error("not valid settings JSON");
  }
  return std::move(sax.result);
}

}  // namespace pictavo
