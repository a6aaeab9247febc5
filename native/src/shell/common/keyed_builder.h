#pragma once
// A new builder around a page-call key drawn by the backend from its system's cryptographic
// source: 256 bits, written as lowercase hex.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/shell_builder.h"

namespace pictavo::shell::common {

using PageCallKeyBytes = std::array<std::uint8_t, 32>;

std::string page_call_key_text(const PageCallKeyBytes& bytes);
ShellBuilder keyed_shell_builder(const PageCallKeyBytes& key, std::vector<std::string> command_line);

}  // namespace pictavo::shell::common
