#pragma once
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "os/desktop.h"

namespace pictavo {

// The chosen folder with a separator at its end, or "Rovevoza" under the Pictures folder
// ("." when that is unknown). Not created here.
std::filesystem::path save_directory(const Settings& settings, os::Desktop& desktop);

// "Pictavo_<local time as %Y-%m-%d_%H-%M-%S>.<format>"
std::string saved_file_name(const std::tm& local_time, std::string_view format);

}  // namespace pictavo
