#pragma once
#include <string>

#include "shell/app.h"

namespace pictavo {

// The capture_sound setting; "shutter" when the settings lock is broken.
std::string capture_sound_name(shell::App& app);

// Plays the named capture sound through the program's sound output, synchronously.
void play_sound_for_capture(shell::App& app, const std::string& name);

}  // namespace pictavo
