#pragma once
// Building and running the shell application: the builder collects the entry points of the
// program (setup step, command handler, second-start callback), the backend runs them.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/app.h"
#include "shell/page_call.h"
#include "shell/shell_config.h"

namespace pictavo::shell {

// Called on the running copy's event-loop thread when another copy is started.
using SecondInstanceHandler =
    std::function<void(App&, const std::vector<std::string>& args, const std::filesystem::path& working_folder)>;
using SetupStep = std::function<Status(App&)>;

// Hooks for the end-to-end tests only; the program itself never sets them.
struct TestHooks {
  std::string page_script;             // runs in every page after the shell's own script
  bool report_channel = false;         // pages may write lines to standard output ("E2E " + text)
  unsigned load_deadline_seconds = 0;  // in place of the shell's page load deadline when set
  std::string slow_page;               // this embedded page is answered slow_page_seconds late
  unsigned slow_page_seconds = 0;
  unsigned backdrop_keep_ms = 0;  // in place of how long an overlay's spare segment waits, when set
};

struct ShellBuilder {
  std::string page_call_key;              // drawn per run; page calls without it never reach the handler
  std::vector<std::string> command_line;  // program path first
  bool single_instance = false;
  SecondInstanceHandler on_second_instance;
  SetupStep setup;
  CommandHandler command_handler;
  TestHooks test_hooks;
};

// A new builder with a fresh key from the system's cryptographic source.
ShellBuilder shell_builder(std::vector<std::string> command_line);
void single_instance_guard(ShellBuilder& builder, SecondInstanceHandler on_second_instance);
void set_setup(ShellBuilder& builder, SetupStep setup);
void set_command_handler(ShellBuilder& builder, CommandHandler handler);

// Builds the application (the single-instance guard acts here, before anything is shown),
// creates the configuration's windows when the event loop is ready, runs the setup step, then
// the loop until the program exits; the process ends inside. Comes back only with an error,
// when the application cannot be built.
Status run_shell_app(ShellBuilder builder, const AppConfig& config);

// Runs `work` on a new thread with the given stack size and waits for it.
Status run_on_own_thread(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace pictavo::shell
