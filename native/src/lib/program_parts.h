#pragma once
// The program as assembled from the subsystems that were built: the command table and the
// start steps. Each subsystem plugs itself in from a file of its own, so that an absent one
// is simply not linked.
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
void plug_tray(ProgramParts& parts);

ProgramParts assemble_program();

}  // namespace pictavo
