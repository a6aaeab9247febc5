#pragma once
// The program as assembled from its subsystems: the command table and the start steps. Each
// subsystem plugs itself in from a file of its own.
#include "core/command_table.h"
#include "lib/setup_app.h"

namespace pictavo {

struct ProgramParts {
  CommandTable commands;
  StartSteps steps;
};

void plug_core(ProgramParts& parts);
void plug_os_services(ProgramParts& parts);
void plug_capture(ProgramParts& parts);
void plug_ruler(ProgramParts& parts);
void plug_tray(ProgramParts& parts);
void plug_shortcuts(ProgramParts& parts);

ProgramParts assemble_program();

}  // namespace pictavo
