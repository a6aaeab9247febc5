#pragma once
// The start step every backend runs once its event loop is ready.
#include "shell/app.h"
#include "shell/app_config.h"
#include "shell/shell_builder.h"

namespace pictavo::shell {

// The configuration's windows, then the setup step. A failure is written to standard error and
// ends the program with the start-up failure code.
void start_configured_app(App& app, const AppConfig& config, const ShellBuilder& builder);

}  // namespace pictavo::shell
