#include "config/app_config.h"
#include "lib/program_parts.h"
#include "os/services.h"

namespace pictavo {

void plug_os_services(ProgramParts& parts) {
  parts.steps.make_services = [] { return os::make_system_services(config::kIdentifier); };
}

}  // namespace pictavo
