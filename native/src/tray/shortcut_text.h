#pragma once
// Shortcut texts such as "Ctrl+Shift+1": modifier names, then one key name, joined by "+".
// Everything is compared exactly (no trimming, letter case counts) except the key letter.
#include <cstdint>
#include <optional>
#include <string_view>

#include "os/hotkeys.h"

namespace pictavo {

// "Alt", "Ctrl", "Shift" or "Win" as its flag.
std::optional<std::uint32_t> modifier_flag(std::string_view name);

// One ASCII letter (either case) or digit, or "F" and a decimal 1 to 12 with any number of
// leading zeros (F01 is F1); the key code, the letter's upper case for a letter.
std::optional<std::uint32_t> key_code(std::string_view name);

// The combination the text names, always with the no-repeat flag; nothing when a part before
// the last is not a modifier name or the last is not a key name. A text without "+" is the key
// alone.
std::optional<os::HotkeyCombination> parse_shortcut_text(std::string_view text);

// What set_shortcut accepts: at least one modifier name, only modifier names before the key.
bool is_valid_shortcut_text(std::string_view text);

}  // namespace pictavo
