#include "tray/shortcut_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pictavo {
namespace {

using os::HotkeyCombination;
constexpr std::uint32_t N = os::kModNoRepeat, C = os::kModControl, A = os::kModAlt, S = os::kModShift, W = os::kModWin;

TEST(ShortcutText, AcceptedTextsNameTheirCombination) {
  struct Case {
    const char* text;
    HotkeyCombination combination;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"Ctrl+Shift+1", {N | C | S, '1'}},
           {"Alt+F12", {N | A, 0x7B}},
           {"Win+z", {N | W, 'Z'}},
           {"Ctrl+F01", {N | C, 0x70}},
           {"Ctrl+F012", {N | C, 0x7B}},
           {"Ctrl+Ctrl+A", {N | C, 'A'}},
           {"Ctrl+F", {N | C, 'F'}},  // "F" alone is the letter
           {"Ctrl+Alt+Shift+Win+0", {N | C | A | S | W, '0'}},
       }) {
    EXPECT_TRUE(is_valid_shortcut_text(c.text)) << c.text;
    auto parsed = parse_shortcut_text(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.combination) << c.text;
  }
}

// Every text the main page's recorder can send: one or more modifiers in the order Ctrl, Alt,
// Shift, Win, then a letter, a digit or F1 to F12; each is accepted and names its combination.
TEST(ShortcutText, EveryRecordedTextIsAcceptedAndRegistrable) {
  const std::pair<const char*, std::uint32_t> modifiers[] = {{"Ctrl", C}, {"Alt", A}, {"Shift", S}, {"Win", W}};
  std::vector<std::pair<std::string, std::uint32_t>> keys;
  for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(std::string(1, c), static_cast<std::uint32_t>(c));
  for (char c = '0'; c <= '9'; ++c) keys.emplace_back(std::string(1, c), static_cast<std::uint32_t>(c));
  for (std::uint32_t n = 1; n <= 12; ++n) keys.emplace_back("F" + std::to_string(n), 0x6F + n);
  int texts = 0;
  for (unsigned held = 1; held < 16; ++held) {
    std::string prefix;
    std::uint32_t flags = N;
    for (unsigned i = 0; i < 4; ++i) {
      if ((held & (1u << i)) == 0) continue;
      prefix += std::string(modifiers[i].first) + "+";
      flags |= modifiers[i].second;
    }
    for (const auto& [name, code] : keys) {
      std::string text = prefix + name;
      EXPECT_TRUE(is_valid_shortcut_text(text)) << text;
      EXPECT_EQ(parse_shortcut_text(text), (HotkeyCombination{flags, code})) << text;
      ++texts;
    }
  }
  EXPECT_EQ(texts, 15 * 48);
}

TEST(ShortcutText, RefusedTexts) {
  // clang-format off
  for (const char* text : {"A", "Ctrl", "ctrl+A", "Ctrl+F0", "Ctrl+F00", "Ctrl+F13", "Ctrl+F0013", "Ctrl+f1",
                           "Ctrl+Shift+-", "Ctrl+AB", "", "Ctrl +A", "Ctrl+ A", " Ctrl+A", "Ctrl+A ", "Ctrl++",
                           "+A", "Ctrl+", "Ctrl+F1a", "Ctrl+\xc3\xa9", "Hyper+Ctrl+K", "Ctrl+F99999999999999999999"}) {
    // clang-format on
    EXPECT_FALSE(is_valid_shortcut_text(text)) << text;
  }
}

TEST(ShortcutText, RegistrationParsing) {
  // A bare key from a hand-edited file is the key alone.
  EXPECT_EQ(parse_shortcut_text("K"), (HotkeyCombination{N, 'K'}));
  EXPECT_EQ(parse_shortcut_text("F7"), (HotkeyCombination{N, 0x76}));
  for (const char* text : {"F13", "Ctrl+F13", "Hyper+Ctrl+K", "", "Ctrl+", "Ctrl+-"}) {
    EXPECT_FALSE(parse_shortcut_text(text)) << text;
  }
  // Different texts, one combination.
  EXPECT_EQ(parse_shortcut_text("Ctrl+Shift+A"), parse_shortcut_text("Shift+Ctrl+a"));
  EXPECT_EQ(parse_shortcut_text("Ctrl+F1"), parse_shortcut_text("Ctrl+F001"));
}

}  // namespace
}  // namespace pictavo
