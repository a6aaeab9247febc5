#pragma once
// Starting Pictavo hidden in the tray when the user signs in.
#include "base/result.h"
#include "os/autostart.h"
#include "os/process_info.h"
#include "shell/app.h"

namespace pictavo {

// Writes the sign-in entry (the program's own path with "--minimized") when enabled and removes
// it when not; the error is the system's text.
Status apply_autostart(os::Autostart& entry, os::ProcessInfo& process, bool enabled);
// The same through the program's OS services, as the settings command and the start call it.
Status apply_autostart(shell::App& app, bool enabled);

}  // namespace pictavo
