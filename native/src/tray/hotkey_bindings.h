#pragma once
// The global shortcuts: one hotkey for each row of the tool table, under the row's hotkey id.
#include <array>

#include "core/tool_table.h"

namespace pictavo {

// The rows in the order of their hotkey ids, which is the order they are registered in.
const std::array<const ToolRow*, kToolTable.size()>& hotkeys_in_id_order();

}  // namespace pictavo
