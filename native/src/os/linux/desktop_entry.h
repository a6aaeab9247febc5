#pragma once
// Desktop entry files (the freedesktop.org format that autostart entries use).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace pictavo::os {

// The Exec value that runs `program` with `arguments`, each given back unchanged by a desktop
// that reads the key file, expands field codes and splits the line as the format says:
// arguments with reserved characters are double-quoted with ", `, $ and \ escaped, "%" is
// doubled, and the value's own escapes (\\, \n, \t, \r) come last.
std::string exec_value(const std::vector<std::string>& command);

// A whole application entry; fails when a text is not UTF-8, which the format requires. A
// program path with "%" in it is started through /bin/sh, which GLib desktops accept.
Result<std::string> application_entry(std::string_view name, const std::filesystem::path& program,
                                      const std::vector<std::string>& arguments);

}  // namespace pictavo::os
