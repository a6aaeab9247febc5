#pragma once
#include "core/command_table.h"

namespace pictavo {

// show_ruler, show_ruler_settings, resize_ruler.
void add_ruler_commands(CommandTable& table);

}  // namespace pictavo
