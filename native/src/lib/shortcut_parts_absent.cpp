#include "lib/program_parts.h"

namespace pictavo {

// Built without the global shortcuts, the autostart entry and tray promotion.
void plug_shortcuts(ProgramParts&) {}

}  // namespace pictavo
