#pragma once
// Page commands by name: each entry reads its arguments by key, in order, converts them to
// their types and calls the body; the first argument that is missing or of the wrong type
// refuses the call with a text naming the key and the command, and the body never runs.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "core/region_rect.h"
#include "shell/app.h"
#include "shell/page_call.h"

namespace pictavo {

// An answer already written as JSON text.
struct JsonText {
  std::string text;
};
JsonText json_null();
JsonText json_string(std::string_view text);
// A body that answers nothing but success: null, or its error.
Result<JsonText> null_answer(Status status);

// The argument object of one call, parsed once; remembers the keys that occur twice, in the
// object and directly inside each of its members' objects, in the order they repeat.
class CallArgs {
 public:
  using Keys = std::vector<std::string>;

  explicit CallArgs(std::string_view json_text);
  // The value under `key` of the top-level object, or nullptr when absent, null or not an object.
  const nlohmann::json* find(std::string_view key) const;
  bool repeated(std::string_view key) const;
  const Keys& repeated_inside(std::string_view key) const;

 private:
  nlohmann::json root_;
  Keys repeated_;
  std::map<std::string, Keys, std::less<>> repeated_inside_;  // top-level key -> repeated inner keys
};

// Readers of one argument type; the error is the reason, without key or command.
Result<std::string> read_text_arg(const nlohmann::json& value);
Result<bool> read_flag_arg(const nlohmann::json& value);
Result<std::uint32_t> read_u32_arg(const nlohmann::json& value);
Result<double> read_f64_arg(const nlohmann::json& value);
Result<RegionRect> read_region_rect(const nlohmann::json& value, const CallArgs::Keys& repeated_inside);

std::string argument_error_text(std::string_view command, std::string_view key, std::string_view reason);
std::string duplicate_field_text(std::string_view key);

template <class T>
Result<T> read_required_arg(const CallArgs& args, std::string_view command, std::string_view key) {
  const nlohmann::json* value = args.find(key);
  if (args.repeated(key)) return make_error(argument_error_text(command, key, duplicate_field_text(key)));
  if (value == nullptr)
    return make_error(argument_error_text(command, key, "missing required key " + std::string(key)));
  Result<T> read = [&]() -> Result<T> {
    if constexpr (std::is_same_v<T, std::string>) return read_text_arg(*value);
    else if constexpr (std::is_same_v<T, bool>) return read_flag_arg(*value);
    else if constexpr (std::is_same_v<T, std::uint32_t>) return read_u32_arg(*value);
    else if constexpr (std::is_same_v<T, double>) return read_f64_arg(*value);
    else if constexpr (std::is_same_v<T, RegionRect>) return read_region_rect(*value, args.repeated_inside(key));
    else static_assert(sizeof(T) == 0, "no reader for this argument type");
  }();
  if (!read) return make_error(argument_error_text(command, key, read.error()));
  return read;
}

template <class T>
struct OptionalArg : std::false_type {};
template <class T>
struct OptionalArg<std::optional<T>> : std::true_type {
  using Inner = T;
};

// An argument declared as std::optional<T> may be missing or null; a value of the wrong type
// is still refused.
template <class T>
Result<T> read_arg(const CallArgs& args, std::string_view command, std::string_view key) {
  if constexpr (OptionalArg<T>::value) {
    if (args.find(key) == nullptr) return T{};
    auto inner = read_required_arg<typename OptionalArg<T>::Inner>(args, command, key);
    if (!inner) return std::move(inner).take_error();
    return T{std::move(inner).value()};
  } else {
    return read_required_arg<T>(args, command, key);
  }
}

class CommandTable {
 public:
  using Entry = std::function<Result<JsonText>(shell::App&, const CallArgs&)>;

  // add<std::uint32_t, std::uint32_t>("update_selection_size", {"width", "height"}, body)
  // with body(App&, std::uint32_t, std::uint32_t) -> Result<JsonText>.
  template <class... A, class F>
  void add(std::string name, std::array<std::string_view, sizeof...(A)> keys, F body) {
    std::string command = name;
    entries_[std::move(name)] = [command, keys, body](shell::App& app, const CallArgs& args) -> Result<JsonText> {
      return read_then_call<A...>(app, args, command, keys, body, std::index_sequence_for<A...>{});
    };
  }

  bool contains(std::string_view name) const { return entries_.find(name) != entries_.end(); }

  // Answers the call and returns true, or returns false without answering for an unknown name.
  bool dispatch(shell::PageCall& call) const;

 private:
  template <class... A, class F, std::size_t... I>
  static Result<JsonText> read_then_call(shell::App& app, const CallArgs& args, const std::string& command,
                                         const std::array<std::string_view, sizeof...(A)>& keys, const F& body,
                                         std::index_sequence<I...>) {
    std::tuple<std::optional<A>...> values;
    std::optional<Error> failure;
    // Reads in order and stops at the first failure.
    (void)((read_into<A>(args, command, keys[I], std::get<I>(values), failure)) && ...);
    if (failure) return std::move(*failure);
    return body(app, std::move(*std::get<I>(values))...);
  }

  template <class T>
  static bool read_into(const CallArgs& args, const std::string& command, std::string_view key, std::optional<T>& out,
                        std::optional<Error>& failure) {
    auto read = read_arg<T>(args, command, key);
    if (!read) {
      failure = std::move(read).take_error();
      return false;
    }
    out = std::move(read).value();
    return true;
  }

  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace pictavo
