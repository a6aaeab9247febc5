#include "lib/program_parts.h"

namespace pictavo {

// Built without the ruler.
void plug_ruler(ProgramParts&) {}

}  // namespace pictavo
