#include <windows.h>

#include <algorithm>
#include <string>

#include "base/os_error_text.h"
#include "os/process_info.h"

namespace pictavo::os {

namespace windows {

namespace {

// The longest path the system hands out, with its long-path prefix.
constexpr DWORD kLongestPath = 32768;

class ModuleProcessInfo : public ProcessInfo {
 public:
  Result<std::filesystem::path> program_path() override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const auto size = static_cast<DWORD>(buffer.size());
      const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
      if (length == 0) return make_error(system_error_text(static_cast<int>(GetLastError())));
      // A path that fills the buffer was cut short.
      if (length < size) {
        buffer.resize(length);
        return std::filesystem::path(buffer);
      }
      if (size >= kLongestPath) return make_error(system_error_text(static_cast<int>(ERROR_INSUFFICIENT_BUFFER)));
      buffer.resize(std::min<std::size_t>(buffer.size() * 2, kLongestPath));
    }
  }

  std::uint32_t process_id() override { return GetCurrentProcessId(); }
};

}  // namespace

}  // namespace windows

std::shared_ptr<ProcessInfo> make_system_process_info() { return std::make_shared<windows::ModuleProcessInfo>(); }

}  // namespace pictavo::os
