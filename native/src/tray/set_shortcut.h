#pragma once
// Changing one global shortcut.
#include <string>

#include "base/result.h"
#include "core/settings.h"
#include "shell/app.h"

namespace pictavo {

// Checks the text, then the action, then that no other action holds the same text; stores and
// writes it, wakes the global-shortcut thread and rebuilds the tray menu. The answer is the
// whole record, or the first check's or step's error text.
Result<Settings> set_shortcut(shell::App& app, const std::string& action, const std::string& shortcut);

}  // namespace pictavo
