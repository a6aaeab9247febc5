#pragma once
// The per-user folders of the application: a known folder joined with its identifier.
#include <windows.h>

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace pictavo::shell::win32 {

// `folder` is a known-folder id (FOLDERID_RoamingAppData, FOLDERID_LocalAppData); not created.
Result<std::filesystem::path> known_folder_with(const GUID& folder, std::string_view identifier);

// The folder the running program was started from.
Result<std::filesystem::path> program_folder();

}  // namespace pictavo::shell::win32
