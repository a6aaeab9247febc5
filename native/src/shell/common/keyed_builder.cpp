/*
 * Turns the backend's 32 key bytes into 64 lowercase hex characters and puts them, with the
 * command line, into a fresh ShellBuilder.
 */
#include "shell/common/keyed_builder.h"

namespace pictavo::shell::common {

std::string page_call_key_text(const PageCallKeyBytes& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    // High nibble first: the byte 0xA7 becomes "a7".
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 0x0f]);
  }
  return key;
}

ShellBuilder keyed_shell_builder(const PageCallKeyBytes& key, std::vector<std::string> command_line) {
  ShellBuilder builder;
  builder.page_call_key = page_call_key_text(key);
  builder.command_line = std::move(command_line);
  return builder;
}

}  // namespace pictavo::shell::common
