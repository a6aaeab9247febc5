#include "shell/win32/win32_error.h"

#include "base/os_error_text.h"

namespace pictavo::shell::win32 {

std::string win32_error_text(DWORD code) { return system_error_text(static_cast<int>(code)); }

}  // namespace pictavo::shell::win32
