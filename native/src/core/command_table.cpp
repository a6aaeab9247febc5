/*
 * Parses the argument JSON of a page call once, turns single values into typed arguments with
 * page-facing error texts, and dispatches calls by command name. CallArgs' constructor records
 * repeated keys through the parser's callback while the tree is built, so readers can refuse
 * duplicates that the parsed object, having one entry per key, no longer shows. The readers return
 * only the reason; read_required_arg adds the command and the key. dispatch looks the command up,
 * parses the arguments, runs the entry, and resolves or rejects the call's answer with its result.
 */
#include "core/command_table.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

namespace pictavo {

using nlohmann::json;

JsonText json_null() { return JsonText{"null"}; }

JsonText json_string(std::string_view text) {
  // The replace handler writes invalid UTF-8 as U+FFFD instead of throwing, and non-ASCII
  // characters stay unescaped.
  return JsonText{json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace)};
}

Result<JsonText> null_answer(Status status) {
  if (!status) return std::move(status).take_error();
  return json_null();
}

CallArgs::CallArgs(std::string_view json_text) {
  // The reader stops at a NUL as at the end of the text; a NUL anywhere makes the text raw bytes.
  if (json_text.find('\0') != std::string_view::npos) {
    root_ = json::object();
    return;
  }
  // One entry for each open object or array, innermost last; seen holds the keys met so far in
  // that container.
  struct Open {
    bool object;
    std::set<std::string> seen;
  };
  std::vector<Open> open;
  std::string top_key;
  auto watch = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        open.push_back(Open{event == json::parse_event_t::object_start, {}});
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        if (!open.empty()) open.pop_back();
        break;
      case json::parse_event_t::key: {
        const std::string& key = parsed.get_ref<const std::string&>();
        if (open.empty()) break;
        // insert fails on a key already met in the same container, which marks it as a repeat.
        bool again = !open.back().seen.insert(key).second;
        // Depth 1 is the top-level object, and its current key is kept so that repeats one level
        // down, inside that key's object, are filed under it: {"r":{"x":1,"x":2}} records x under
        // r. Repeats nested any deeper are not recorded.
        if (open.size() == 1) {
          top_key = key;
          if (again) repeated_.push_back(key);
        } else if (open.size() == 2 && open[0].object && again) {
          repeated_inside_[top_key].push_back(key);
        }
        break;
      }
      default: break;
    }
    return true;
  };
  // Raw bytes or broken JSON leave the object empty: every argument then counts as missing.
  root_ = json::parse(json_text.begin(), json_text.end(), watch, /*allow_exceptions=*/false);
  // Any non-object root, such as an array or a number, is replaced as well, and the repeats
  // recorded before a failure are dropped so that no list refers to the empty object.
  if (!root_.is_object()) {
    root_ = json::object();
    repeated_.clear();
    repeated_inside_.clear();
  }
}

const json* CallArgs::find(std::string_view key) const {
  auto it = root_.find(key);
  // A null value counts as absent, so a required argument sent as null is reported missing and an
  // optional one becomes empty.
  if (it == root_.end() || it->is_null()) return nullptr;
  return &*it;
}

bool CallArgs::repeated(std::string_view key) const {
  return std::find(repeated_.begin(), repeated_.end(), key) != repeated_.end();
}

const CallArgs::Keys& CallArgs::repeated_inside(std::string_view key) const {
  // A static empty list lets the method return a reference even for keys that never repeated.
  static const Keys kNone;
  auto it = repeated_inside_.find(key);
  return it == repeated_inside_.end() ? kNone : it->second;
}

namespace {

constexpr std::size_t kQuotedPrefix = 32;

// A refused text is quoted by its first characters only: the answer goes back to the page.
std::string quoted_prefix(const std::string& text) {
  if (text.size() <= kQuotedPrefix) return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
  std::size_t cut = kQuotedPrefix;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  std::string quoted = json(text.substr(0, cut)).dump(-1, ' ', false, json::error_handler_t::replace);
  // The dump ends with the closing quote, so the dots go just inside it: a 40-letter text becomes
  // a quote, its first 32 letters, three dots and a quote.
  quoted.insert(quoted.size() - 1, "...");
  return quoted;
}

std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::string: return "string " + quoted_prefix(value.get_ref<const std::string&>());
    case json::value_t::boolean: return std::string("boolean ") + (value.get<bool>() ? "true" : "false");
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer " + value.dump();
    case json::value_t::number_float: return "floating point " + value.dump();
    case json::value_t::object: return "map";
    case json::value_t::array: return "sequence";
    case json::value_t::null: return "null";
    default: return "value";
  }
}

Error invalid_type(const json& value, std::string_view expected) {
  return make_error("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

}  // namespace

Result<std::string> read_text_arg(const json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

Result<bool> read_flag_arg(const json& value) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  return value.get<bool>();
}

Result<std::uint32_t> read_u32_arg(const json& value) {
  constexpr auto max = std::numeric_limits<std::uint32_t>::max();
  // Both integer kinds are accepted within 0 to 4294967295. The values -1 and 4294967296 give an
  // invalid value, while 2.0 and 2.5 are floats and give an invalid type.
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    if (number > max) return make_error("invalid value: integer " + value.dump() + ", expected u32");
    return static_cast<std::uint32_t>(number);
  }
  if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    if (number < 0 || static_cast<std::uint64_t>(number) > max) {
      return make_error("invalid value: integer " + value.dump() + ", expected u32");
    }
    return static_cast<std::uint32_t>(number);
  }
  return invalid_type(value, "u32");
}

Result<double> read_f64_arg(const json& value) {
  if (!value.is_number()) return invalid_type(value, "f64");
  return value.get<double>();
}

Result<RegionRect> read_region_rect(const json& value, const CallArgs::Keys& repeated_inside) {
  static constexpr std::array<std::string_view, 4> kFields{"x", "y", "width", "height"};
  std::array<std::uint32_t, 4> fields{};
  if (value.is_array()) {
    // The array form is x, y, width and height in that order, with exactly four entries.
    if (value.size() < 4) {
      return make_error("invalid length " + std::to_string(value.size()) +
                        ", expected struct RegionRect with 4 elements");
    }
    if (value.size() > 4)
      return make_error("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
    for (std::size_t i = 0; i < 4; ++i) {
      auto field = read_u32_arg(value[i]);
      if (!field) return std::move(field).take_error();
      fields[i] = *field;
    }
  } else if (value.is_object()) {
    // The first field that repeats, in the order of the text, whatever repeated before it.
    for (const std::string& key : repeated_inside) {
      if (std::find(kFields.begin(), kFields.end(), key) != kFields.end()) return make_error(duplicate_field_text(key));
    }
    // Missing and wrong values are reported in field order, so an object lacking both x and y
    // names x; unknown extra keys are ignored.
    for (std::size_t i = 0; i < 4; ++i) {
      auto it = value.find(kFields[i]);
      if (it == value.end()) return make_error("missing field `" + std::string(kFields[i]) + "`");
      auto field = read_u32_arg(*it);
      if (!field) return std::move(field).take_error();
      fields[i] = *field;
    }
  } else {
    return invalid_type(value, "struct RegionRect");
  }
  return RegionRect{fields[0], fields[1], fields[2], fields[3]};
}

std::string argument_error_text(std::string_view command, std::string_view key, std::string_view reason) {
  return "command " + std::string(command) + ": argument " + std::string(key) + ": " + std::string(reason);
}

std::string duplicate_field_text(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

bool CommandTable::dispatch(shell::PageCall& call) const {
  auto it = entries_.find(call.command);
  if (it == entries_.end()) return false;
  // Arguments are parsed only for a known command, and the success text is passed on as JSON, not
  // quoted again.
  CallArgs args(call.args_json);
  auto answer = it->second(call.app, args);
  if (answer) {
    call.answer.resolve_json(std::move(answer).value().text);
  } else {
    call.answer.reject(answer.error());
  }
  return true;
}

}  // namespace pictavo
