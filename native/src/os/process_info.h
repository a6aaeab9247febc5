#pragma once
// Facts about the running process.
#include <filesystem>
#include <memory>

#include "base/result.h"

namespace pictavo::os {

class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;
  // The full path of the running program file, as the system reports it; fails with the
  // system's error text.
  virtual Result<std::filesystem::path> program_path() = 0;
};

std::shared_ptr<ProcessInfo> make_system_process_info();

}  // namespace pictavo::os
