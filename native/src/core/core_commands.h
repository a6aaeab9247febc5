#pragma once
#include <string>

#include "core/command_table.h"

namespace pictavo {

// The core's commands: settings, version and window commands. `version` is the static
// configuration's, which `app_version` answers.
void add_core_commands(CommandTable& table, std::string version);

}  // namespace pictavo
