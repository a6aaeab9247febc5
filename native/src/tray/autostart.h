#pragma once
// Starting Pictavo hidden in the tray when the user signs in.
#include "base/result.h"
#include "shell/app.h"

namespace pictavo {

// Writes the sign-in entry (the program's own path with "--minimized") when enabled and removes
// it when not; the error is the system's text.
Status apply_autostart(shell::App& app, bool enabled);

}  // namespace pictavo
