#pragma once
#include "core/command_table.h"

namespace pictavo {

// The core's commands: settings, version and window commands.
void add_core_commands(CommandTable& table);

}  // namespace pictavo
