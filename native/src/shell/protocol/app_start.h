#pragma once
// The start step every backend runs once its event loop is ready.
#include <string>

#include "shell/app.h"
#include "shell/shell_builder.h"
#include "shell/shell_config.h"

namespace pictavo::shell {

// The configuration's windows, then the setup step. A failure is written to standard error and
// ends the program with the start-up failure code.
void start_configured_app(App& app, const AppConfig& config, const ShellBuilder& builder);

// Ends the program as a failed start: "Pictavo: " and `message` on standard error, then the
// start-up failure code. For what fails in a configured window after its creation returned.
[[noreturn]] void stop_failed_start(App& app, const std::string& message);

}  // namespace pictavo::shell
