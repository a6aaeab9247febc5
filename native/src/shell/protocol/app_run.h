#pragma once
// The part of a run every backend shares once its application is made: the configured start
// queued on the app's thread, later starts handed to the program after it, the event loop, then
// the shell's resources released and the process ended with the exit code.
#include <functional>
#include <memory>

#include "shell/core/instance_guard.h"
#include "shell/core/shell_app.h"

namespace pictavo::shell {

[[noreturn]] void run_app(core::ShellApp& app, std::unique_ptr<core::InstanceGuard> guard,
                          const std::function<void()>& run_loop);

}  // namespace pictavo::shell
