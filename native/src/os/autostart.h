#pragma once
// Starting the program when the user signs in.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace pictavo::os {

class Autostart {
 public:
  virtual ~Autostart() = default;
  // Makes the system start the program with these arguments at sign-in, replacing what was
  // there; fails with the system's error text.
  virtual Status enable(const std::filesystem::path& program, const std::vector<std::string>& arguments) = 0;
  // Undoes enable; nothing to undo is success.
  virtual Status disable() = 0;
};

// `identifier` names the entry, so that each program has its own.
std::shared_ptr<Autostart> make_system_autostart(const std::string& identifier);

}  // namespace pictavo::os
