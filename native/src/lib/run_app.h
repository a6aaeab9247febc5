#pragma once
#include <optional>
#include <string>
#include <vector>

#include "shell/shell_builder.h"
#include "shell/shell_config.h"

namespace pictavo {

inline constexpr int kStartFailureCode = 101;

// What an end-to-end test build changes about a run; the program passes nothing.
struct RunOptions {
  std::optional<shell::PageSet> pages;  // in place of the embedded pages
  shell::TestHooks test_hooks;
};

// Builds the shell application and runs it; comes back only when the start failed, with the
// exit code, after writing the start-failure message to standard error.
int run_app(std::vector<std::string> command_line, RunOptions options = {});

// The process entry.
int program_entry(int argc, char** argv);

}  // namespace pictavo
