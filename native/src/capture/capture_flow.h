#pragma once
// From a tool name to a frozen monitor: the program's windows step aside, the monitor under
// the pointer is copied, and either the preview opens at once ("full") or the overlay covers
// the monitor with the frozen image.
#include <string>

#include "base/result.h"
#include "shell/app.h"

namespace pictavo {

// The page command: "Unknown tool" for anything but the six tools, otherwise done at once.
Status start_tool(shell::App& app, const std::string& mode);

// Starts the capture job for the tool, detached.
void launch_tool(shell::App& app, std::string tool);

// The job body: a failure goes to standard error and brings the main window back.
void run_tool_job(shell::App& app, const std::string& tool);

Status capture_for_tool(shell::App& app, const std::string& tool);

}  // namespace pictavo
