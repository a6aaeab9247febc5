#include "lib/program_parts.h"
#include "tray/menu/tray_menu.h"

namespace pictavo {

void plug_tray(ProgramParts& parts) { parts.steps.followups.build_tray = build_tray; }

}  // namespace pictavo
