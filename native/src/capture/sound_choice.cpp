#include "capture/sound_choice.h"

#include "core/states.h"
#include "os/services.h"
#include "os/sound_output.h"
#include "sound/capture_sound.h"

namespace pictavo {

std::string capture_sound_name(shell::App& app) {
  auto settings = app.get_state<SettingsState>().lock_to_read();
  if (!settings) return "shutter";
  return (*settings)->capture_sound;
}

void play_sound_for_capture(shell::App& app, const std::string& name) {
  play_capture_sound(app.get_state<os::Services>().sound(), name);
}

}  // namespace pictavo
