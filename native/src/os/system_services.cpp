// The bundle of the platform's services; each service is made by the backend the build chose.
#include "os/autostart.h"
#include "os/desktop.h"
#include "os/dialogs.h"
#include "os/hotkeys.h"
#include "os/process_info.h"
#include "os/screen.h"
#include "os/services.h"
#include "os/sound_output.h"
#include "os/tray_icon_settings.h"
#include "os/window_effects.h"

namespace pictavo::os {

Services make_system_services(const std::string& app_identifier) {
  return Services(make_system_screen(), make_system_sound(), make_system_dialogs(), make_system_desktop(),
                  make_system_hotkeys(), make_system_autostart(app_identifier), make_system_process_info(),
                  make_system_tray_icon_settings(), make_system_window_effects());
}

}  // namespace pictavo::os
