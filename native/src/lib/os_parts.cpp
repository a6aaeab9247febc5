/*
 * Fills make_services with a factory that builds each system service. setup_app calls it once and
 * refuses to start while it is empty. Autostart entries are keyed by config::kIdentifier.
 */
#include "config/app_config.h"
#include "lib/program_parts.h"
#include "os/autostart.h"
#include "os/desktop.h"
#include "os/dialogs.h"
#include "os/hotkeys.h"
#include "os/process_info.h"
#include "os/screen.h"
#include "os/tray_icon_settings.h"

namespace pictavo {

void plug_os_services(ProgramParts& parts) {
  // Nothing is built here; the services are created only when setup_app calls this.
  parts.steps.make_services = [] {
    os::Services services;
    services.screen = os::make_system_screen();
    services.dialogs = os::make_system_dialogs();
    services.desktop = os::make_system_desktop();
    services.hotkeys = os::make_system_hotkeys();
    services.autostart = os::make_system_autostart(config::kIdentifier);
    services.process = os::make_system_process_info();
    services.tray_icon_settings = os::make_system_tray_icon_settings();
    return services;
  };
}

}  // namespace pictavo
