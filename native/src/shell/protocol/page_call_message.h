#pragma once
// A message a page posts to the shell: {"key", "kind", "name", "args"}, all strings, read from
// its JSON text. Only a message carrying this run's key is a call.
#include <optional>
#include <string>
#include <string_view>

namespace pictavo::shell::protocol {

struct PageCallMessage {
  std::string kind;  // "command" for the command table, "shell" for the shell's own
  std::string name;
  std::string args_json;  // "{}" when the page sent none
};

// Nothing when the text is not an object, its key is missing or not `run_key`, or it lacks a
// kind or a name.
std::optional<PageCallMessage> read_page_call(std::string_view message_json, std::string_view run_key);

// Compares without an early exit, so that timing tells nothing about the key.
bool same_key(std::string_view given, std::string_view expected);

}  // namespace pictavo::shell::protocol
