#pragma once
// The part of a run every backend shares once its application is made: the configured start
// queued on the app's thread, later starts handed to the program after it, the event loop, then
// the shell's resources released and the process ended with the exit code.
#include <functional>
#include <memory>

#include "shell/common/instance_guard.h"
#include "shell/common/shell_app.h"

namespace pictavo::shell {

[[noreturn]] void run_app(common::ShellApp& app, std::unique_ptr<common::InstanceGuard> guard,
                          const std::function<void()>& run_loop);

}  // namespace pictavo::shell
