#include "tray/shortcut_text.h"

#include <vector>

namespace pictavo {

namespace {

std::vector<std::string_view> split_at_plus(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t plus = text.find('+');
    parts.push_back(text.substr(0, plus));
    if (plus == std::string_view::npos) return parts;
    text.remove_prefix(plus + 1);
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::uint32_t> function_key_code(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!is_digit(c)) return std::nullopt;
  }
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  std::uint32_t number = 0;
  for (char c : digits) number = number * 10 + static_cast<std::uint32_t>(c - '0');
  if (number < 1 || number > 12) return std::nullopt;
  return os::kKeyF1 + number - 1;
}

}  // namespace

std::optional<std::uint32_t> modifier_flag(std::string_view name) {
  if (name == "Alt") return os::kModAlt;
  if (name == "Ctrl") return os::kModControl;
  if (name == "Shift") return os::kModShift;
  if (name == "Win") return os::kModWin;
  return std::nullopt;
}

std::optional<std::uint32_t> key_code(std::string_view name) {
  if (name.size() == 1) {
    char c = name.front();
    if (is_digit(c) || (c >= 'A' && c <= 'Z')) return static_cast<std::uint32_t>(c);
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 'A');
    return std::nullopt;
  }
  if (name.size() >= 2 && name.front() == 'F') return function_key_code(name.substr(1));
  return std::nullopt;
}

std::optional<os::HotkeyCombination> parse_shortcut_text(std::string_view text) {
  auto parts = split_at_plus(text);
  os::HotkeyCombination combination{os::kModNoRepeat, 0};
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto flag = modifier_flag(parts[i]);
    if (!flag) return std::nullopt;
    combination.modifiers |= *flag;
  }
  auto key = key_code(parts.back());
  if (!key) return std::nullopt;
  combination.key = *key;
  return combination;
}

bool is_valid_shortcut_text(std::string_view text) {
  return text.find('+') != std::string_view::npos && parse_shortcut_text(text).has_value();
}

}  // namespace pictavo
