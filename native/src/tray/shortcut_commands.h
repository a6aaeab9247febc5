#pragma once
// The page command that changes one global shortcut.
#include "core/command_table.h"

namespace pictavo {

void add_shortcut_commands(CommandTable& table);

}  // namespace pictavo
