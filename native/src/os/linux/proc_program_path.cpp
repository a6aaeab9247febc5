#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/os_error_text.h"
#include "os/process_info.h"

namespace pictavo::os {

namespace {

class ProcProcessInfo : public ProcessInfo {
 public:
  Result<std::filesystem::path> program_path() override {
    std::string buffer(256, '\0');
    for (;;) {
      ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
      if (length < 0) return make_error(os_error_text(std::generic_category().message(errno), errno));
      if (static_cast<std::size_t>(length) < buffer.size()) {
        buffer.resize(static_cast<std::size_t>(length));
        break;
      }
      buffer.resize(buffer.size() * 2);
    }
    // A program file replaced while it runs (an upgrade) reads as "<path> (deleted)"; the new
    // file at the old path is the one to name.
    constexpr std::string_view kDeleted = " (deleted)";
    if (buffer.size() > kDeleted.size() && buffer.ends_with(kDeleted) && ::access(buffer.c_str(), F_OK) != 0) {
      std::string original = buffer.substr(0, buffer.size() - kDeleted.size());
      if (::access(original.c_str(), X_OK) == 0) return std::filesystem::path(original);
    }
    return std::filesystem::path(buffer);
  }
};

}  // namespace

std::shared_ptr<ProcessInfo> make_system_process_info() { return std::make_shared<ProcProcessInfo>(); }

}  // namespace pictavo::os
