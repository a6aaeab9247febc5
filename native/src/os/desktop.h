#pragma once
// The desktop around the program: the user's known folders, the local clock and the file
// manager.
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/result.h"

namespace pictavo::os {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // The user's Pictures folder, or nothing when it cannot be determined.
  virtual std::optional<std::filesystem::path> pictures_folder() = 0;
  // The local date and time to the second, in the system's time zone.
  virtual std::tm local_time_now() = 0;
  // Opens the folder in the default file manager without waiting for it; fails with the
  // system's error text.
  virtual Status open_folder(const std::filesystem::path& folder) = 0;
};

std::shared_ptr<Desktop> make_system_desktop();

}  // namespace pictavo::os
