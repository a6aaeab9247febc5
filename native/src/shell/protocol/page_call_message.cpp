#include "shell/protocol/page_call_message.h"

#include <nlohmann/json.hpp>

namespace pictavo::shell::protocol {
namespace {

std::optional<std::string> string_member(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

bool same_key(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return difference == 0;
}

std::optional<PageCallMessage> read_page_call(std::string_view message_json, std::string_view run_key) {
  auto message = nlohmann::json::parse(message_json, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto key = string_member(message, "key");
  if (!key || !same_key(*key, run_key)) return std::nullopt;
  auto kind = string_member(message, "kind");
  auto name = string_member(message, "name");
  if (!kind || !name) return std::nullopt;
  return PageCallMessage{std::move(*kind), std::move(*name), string_member(message, "args").value_or("{}")};
}

}  // namespace pictavo::shell::protocol
