#pragma once
#include "core/command_table.h"

namespace pictavo {

// start_tool, get_capture, complete_region, get_preview, save_preview, choose_save_directory,
// open_save_folder.
void add_capture_commands(CommandTable& table);

}  // namespace pictavo
