#include "core/tool_table.h"

#include <algorithm>

namespace pictavo {

namespace {

template <class Member>
constexpr bool all_different(Member member) {
  for (std::size_t i = 0; i < kToolTable.size(); ++i) {
    for (std::size_t j = i + 1; j < kToolTable.size(); ++j) {
      if (kToolTable[i].*member == kToolTable[j].*member) return false;
    }
  }
  return true;
}

// A shortcut field without a row would be neither read, written nor registered.
static_assert(sizeof(ShortcutSettings) == kToolTable.size() * sizeof(std::string), "one row per shortcut field");
static_assert(all_different(&ToolRow::id) && all_different(&ToolRow::shortcut_key) &&
              all_different(&ToolRow::shortcut) && all_different(&ToolRow::hotkey_id));

template <class Match>
const ToolRow* find_row(Match match) {
  const auto* row = std::find_if(kToolTable.begin(), kToolTable.end(), match);
  return row == kToolTable.end() ? nullptr : &*row;
}

}  // namespace

const ToolRow* tool_by_id(std::string_view id) {
  return find_row([&](const ToolRow& row) { return row.id == id; });
}

const ToolRow* tool_by_shortcut_key(std::string_view key) {
  return find_row([&](const ToolRow& row) { return row.shortcut_key == key; });
}

const ToolRow* tool_by_hotkey_id(int id) {
  return find_row([&](const ToolRow& row) { return row.hotkey_id == id; });
}

}  // namespace pictavo
