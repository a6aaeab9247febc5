#pragma once
// The setup step the shell runs once the event loop is ready, and a running copy's answer to
// a second start.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "core/followups.h"
#include "os/services.h"
#include "shell/app.h"

namespace pictavo {

// What the program has of the other subsystems; an empty step is a subsystem that is absent,
// except for the OS services, which the start cannot do without.
struct StartSteps {
  FollowUps followups;                                                    // registered as a managed state
  std::function<os::Services()> make_services;                            // registered as a managed state
  std::vector<std::function<void(shell::App&)>> register_capture_states;  // CaptureState, PreviewState
  std::function<void(shell::App&)> clear_earlier_frames;                  // started, not awaited
  std::function<void(shell::App&)> prepare_first_capture;                 // a job, not awaited
  std::function<void(shell::App&)> promote_tray_icon;                     // one attempt, result ignored
  std::function<Status(shell::App&)> spawn_promotion_thread;              // failure stops the program
  std::function<Status(shell::App&)> spawn_hotkey_thread;                 // failure stops the program
};

inline constexpr const char* kMinimizedSwitch = "--minimized";

// Whether any argument, the program path included, is exactly "--minimized".
bool asks_minimized(const std::vector<std::string>& command_line);

Status setup_app(shell::App& app, const StartSteps& steps);

void on_second_instance(shell::App& app, const std::vector<std::string>& args,
                        const std::filesystem::path& working_folder);

}  // namespace pictavo
