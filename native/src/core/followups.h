#pragma once
// The steps of other subsystems that one subsystem calls: rebuilding the tray, playing the
// capture sound, writing the autostart entry (from the core's commands and setup), starting a
// tool or opening the ruler (from the tray menu and the global shortcuts). The start routine
// registers this as a managed state with the implementations the program has; an empty
// function means the program has no such subsystem and the step is skipped.
#include <functional>
#include <string>

#include "base/result.h"
#include "shell/app.h"

namespace pictavo {

struct FollowUps {
  std::function<Status(shell::App&)> build_tray;
  std::function<void(shell::App&, const std::string& sound)> play_capture_sound;
  std::function<Status(shell::App&, bool enabled)> apply_autostart;
  std::function<void(shell::App&, const std::string& tool)> launch_tool;
  std::function<void(shell::App&)> show_ruler;
};

}  // namespace pictavo
