#pragma once
// "settings.json" in the configuration folder: where it lives, loading with the two one-time
// migrations, and writing it whole (a sibling temporary file renamed into place).
#include <filesystem>

#include "core/result.h"
#include "core/settings.h"
#include "shell/app.h"

namespace pictavo {

std::filesystem::path settings_path(shell::App& app);
// Never fails: a missing or unreadable file gives the defaults (an unreadable one is kept aside).
Settings load_settings(shell::App& app);
Status save_settings(shell::App& app, const Settings& settings);

}  // namespace pictavo
