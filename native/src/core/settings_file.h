#pragma once
// "settings.json" in the configuration folder: where it lives, loading with the two one-time
// migrations, and writing it whole without ever losing what the file held before.
#include <cstddef>
#include <filesystem>

#include "base/result.h"
#include "core/settings.h"
#include "shell/app.h"

namespace pictavo {

// Far above any real settings file; a larger one is unreadable and set aside.
inline constexpr std::size_t kSettingsFileLimit = std::size_t{1024} * 1024;

std::filesystem::path settings_path(shell::App& app);
// Never fails: a missing or unreadable file gives the defaults.
Settings load_settings(shell::App& app);
// Refuses with the system's text when the file may not be written by us; a file that holds no
// readable settings is moved aside ("settings.json.bad-<seconds>") before it is replaced, and
// stays untouched when that is not possible.
Status save_settings(shell::App& app, const Settings& settings);

// What a settings command does with its change, called under the settings lock: the checks that
// can refuse it are made at once (the folder, a file we may not write), and the write itself
// goes to the program's SettingsSaver, or is made at once where there is none.
Status queue_settings_save(shell::App& app, const Settings& settings);

// Writes the program's SettingsSaver is made with: everything that reaches the disk after the
// checks, as save_settings does it.
void register_settings_saver(shell::App& app);
// Returns once every change queued so far is on disk (before the program ends).
void flush_settings_saves(shell::App& app);

}  // namespace pictavo
