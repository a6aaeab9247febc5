#pragma once
// The global-shortcut thread: it owns every hotkey registration, starts the tools on presses
// and registers everything again when set_shortcut wakes it.
#include "base/result.h"
#include "os/hotkeys.h"
#include "shell/app.h"

namespace pictavo {

// Starts the thread, detached; fails only when the system cannot create it.
Status spawn_hotkey_thread(shell::App& app);

// The thread's body: publishes its thread id in HotkeyControl, registers, then serves presses
// and reloads until the listener ends.
void run_hotkey_listener(shell::App& app);

// Removes the tools' hotkey ids and registers each shortcut that parses, in id order; a combination that
// an earlier id took, or that the system refuses, leaves its action without a hotkey. A broken
// settings lock registers the defaults.
void register_hotkeys(shell::App& app, os::HotkeyListener& listener);

// What a press of the hotkey does; an id no tool has does nothing.
void act_on_hotkey(shell::App& app, int id);

}  // namespace pictavo
