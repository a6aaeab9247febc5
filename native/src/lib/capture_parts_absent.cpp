#include "lib/program_parts.h"

namespace pictavo {

// Built without the capture subsystem.
void plug_capture(ProgramParts&) {}

}  // namespace pictavo
