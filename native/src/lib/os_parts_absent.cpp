#include "lib/program_parts.h"

namespace pictavo {

// Built without the system services.
void plug_os_services(ProgramParts&) {}

}  // namespace pictavo
