#pragma once
// Writing the preview to the user's files, and the folder those files go to.
#include <filesystem>
#include <string>

#include "base/result.h"
#include "shell/app.h"

namespace pictavo {

// Gives the written file's path.
Result<std::filesystem::path> save_preview(shell::App& app, const std::string& format, bool save_as);
// Gives the chosen folder, without a separator added.
Result<std::filesystem::path> choose_save_directory(shell::App& app);
Status open_save_folder(shell::App& app);

}  // namespace pictavo
