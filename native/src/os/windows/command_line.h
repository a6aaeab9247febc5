#pragma once
// Command lines as the system's own parser splits them again.
#include <filesystem>
#include <string>
#include <vector>

namespace pictavo::os::windows {

// The program in double quotation marks, then each argument after a blank, quoted only when it
// has to be (empty, or holding a blank, a tab or a quotation mark).
std::wstring command_line(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace pictavo::os::windows
