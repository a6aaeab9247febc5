#pragma once
// The "frames" folder of the cache folder, which holds the frozen monitors and the preview
// images, and the names of the files written there.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/result.h"
#include "shell/app.h"

namespace pictavo {

// The folder, created with its missing parents.
Result<std::filesystem::path> ensure_frames_folder(shell::App& app);

// "<stem>-<process id>-<nanoseconds since 1970>.<extension>"
std::string frame_file_name(std::uint32_t process_id, std::string_view stem, std::string_view extension);

// The process id in a name the program gives its files ("capture-<pid>-<ns>.bmp" or
// "preview-<pid>-<ns>.png"); nothing for any other name.
std::optional<std::uint32_t> frame_file_owner(std::string_view name);

// A file-system error in the form every OS failure is shown in.
std::string io_error_text(const std::error_code& error);

}  // namespace pictavo
