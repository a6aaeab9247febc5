#include "tray/hotkey_bindings.h"

#include <algorithm>

namespace pictavo {

const std::array<const ToolRow*, kToolTable.size()>& hotkeys_in_id_order() {
  static const auto rows = [] {
    std::array<const ToolRow*, kToolTable.size()> sorted{};
    std::transform(kToolTable.begin(), kToolTable.end(), sorted.begin(), [](const ToolRow& row) { return &row; });
    std::sort(sorted.begin(), sorted.end(),
              [](const ToolRow* a, const ToolRow* b) { return a->hotkey_id < b->hotkey_id; });
    return sorted;
  }();
  return rows;
}

}  // namespace pictavo
