#include "os/desktop.h"
#include "os/dialogs.h"
#include "os/screen.h"
#include "os/services.h"
#include "os/sound_output.h"

namespace pictavo::os {

Services make_system_services() {
  return Services(make_system_screen(), make_system_sound(), make_system_dialogs(), make_system_desktop());
}

}  // namespace pictavo::os
