#include "lib/program_parts.h"
#include "os/desktop.h"
#include "os/dialogs.h"
#include "os/screen.h"

namespace pictavo {

void plug_os_services(ProgramParts& parts) {
  parts.steps.make_services = [] {
    os::Services services;
    services.screen = os::make_system_screen();
    services.dialogs = os::make_system_dialogs();
    services.desktop = os::make_system_desktop();
    return services;
  };
}

}  // namespace pictavo
