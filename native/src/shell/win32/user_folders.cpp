#include "shell/win32/user_folders.h"

#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "base/utf8_path.h"
#include "base/windows/wide_text.h"
#include "shell/win32/win32_error.h"

namespace pictavo::shell::win32 {

Result<std::filesystem::path> known_folder_with(const GUID& folder, std::string_view identifier) {
  PWSTR found = nullptr;
  HRESULT result = SHGetKnownFolderPath(folder, KF_FLAG_DEFAULT, nullptr, &found);
  if (FAILED(result) || !found) {
    CoTaskMemFree(found);
    return make_error("The folder cannot be determined: " + win32_error_text(static_cast<DWORD>(result)));
  }
  std::filesystem::path base(found);
  CoTaskMemFree(found);
  return base / path_from_utf8(identifier);
}

Result<std::filesystem::path> program_folder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return make_error("The program's path cannot be read: " + win32_error_text(GetLastError()));
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace pictavo::shell::win32
