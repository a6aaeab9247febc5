/*
 * Assembles the program: the core commands with the version, then the OS services, capture and
 * tray subsystems, in that order.
 */
#include "lib/program_parts.h"

#include "config/app_config.h"
#include "core/core_commands.h"

namespace pictavo {

void plug_core(ProgramParts& parts) { add_core_commands(parts.commands, config::kVersion); }

ProgramParts assemble_program() {
  ProgramParts parts;
  plug_core(parts);
  plug_os_services(parts);
  plug_capture(parts);
  plug_tray(parts);
  return parts;
}

}  // namespace pictavo
