#include "lib/program_parts.h"

namespace pictavo {

// Built without the tray.
void plug_tray(ProgramParts&) {}

}  // namespace pictavo
