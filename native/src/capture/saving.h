#pragma once
// Writing the preview to the user's files, and the folder those files go to.
#include <string>

#include "base/result.h"
#include "core/command_table.h"
#include "shell/app.h"

namespace pictavo {

// Answers the written file's path.
Result<JsonText> save_preview(shell::App& app, const std::string& format, bool save_as);
// Answers the chosen folder, without a separator added.
Result<JsonText> choose_save_directory(shell::App& app);
Result<JsonText> open_save_folder(shell::App& app);

}  // namespace pictavo
