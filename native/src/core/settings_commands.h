#pragma once
// The page commands that read or change the settings record, and the two shared helpers.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "core/command_table.h"
#include "core/settings.h"
#include "shell/app.h"

namespace pictavo {

Result<std::string> normalize_format(std::string_view format);
// Where a selection size comes from: one typed into the size panel is kept within the fields'
// bounds, a finished selection's is stored as it was drawn.
enum class SizeSource { typed, drawn };
// Stores the next fixed region's size and writes the file; the copy is the result.
Result<Settings> store_selection_size(shell::App& app, std::uint32_t width, std::uint32_t height, SizeSource source);

Result<Settings> get_settings(shell::App& app);
Result<Settings> set_format(shell::App& app, const std::string& format);
Result<Settings> set_language(shell::App& app, const std::string& language);
Result<Settings> set_capture_sound(shell::App& app, const std::string& sound);
Result<Settings> set_autostart(shell::App& app, bool enabled);
Result<Settings> remember_ruler_size(shell::App& app, std::uint32_t width, std::uint32_t height);

// The answer of a command that returns the whole record: its compact form.
Result<JsonText> settings_answer(const Result<Settings>& settings);

}  // namespace pictavo
