/*
 * Adds the ruler commands and sets the show_ruler follow-up to open the ruler.
 */
#include "lib/program_parts.h"
#include "ruler/ruler_commands.h"
#include "ruler/ruler_jobs.h"

namespace pictavo {

void plug_ruler(ProgramParts& parts) {
  add_ruler_commands(parts.commands);
  parts.steps.followups.show_ruler = [](shell::App& app) { show_ruler(app); };
}

}  // namespace pictavo
