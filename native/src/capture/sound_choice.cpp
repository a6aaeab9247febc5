/*
 * Reads the chosen capture sound from the settings, falling back to "shutter" when they cannot be
 * read, and plays a named sound through the shared sound services.
 */
#include "capture/sound_choice.h"

#include "core/settings_access.h"
#include "os/services.h"
#include "os/sound_output.h"
#include "sound/capture_sound.h"

namespace pictavo {

std::string capture_sound_name(shell::App& app) {
  auto settings = read_settings(app);
  return settings ? settings->capture_sound : "shutter";
}

void play_sound_for_capture(shell::App& app, const std::string& name) {
  play_capture_sound(app.get_state<os::Services>().sound(), name);
}

}  // namespace pictavo
