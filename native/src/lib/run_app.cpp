/*
 * Builds and runs the shell application. run_app sets up a builder with the test hooks, the
 * single-instance guard, the setup step and a command handler; the last two share one
 * ProgramParts. The page configuration is then built on a thread with its own stack, and only
 * after that does the shell run. Any return from the shell is reported as a start failure.
 */
#include "lib/run_app.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "base/process_arguments.h"
#include "config/app_config.h"
#include "lib/program_parts.h"
#include "lib/setup_app.h"
#include "os/start_failure_notice.h"

namespace pictavo {
namespace {

// 8 MiB, that is 8 * 1024 * 1024 bytes.
constexpr std::size_t kConfigurationStack = std::size_t{8} * 1024 * 1024;

// Writes the message to standard error, flushes it, shows the system notice, and returns
// kStartFailureCode.
int start_failure(const std::string& error) {
  const std::string text = "Pictavo kon niet worden gestart: " + error;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  os::show_start_failure(text);
  return kStartFailureCode;
}

}  // namespace

int run_app(std::vector<std::string> command_line, RunOptions options) {
  auto builder = shell::shell_builder(std::move(command_line));
  builder.test_hooks = std::move(options.test_hooks);
  shell::single_instance_guard(builder, on_second_instance);

  // Shared by both lambdas, so the parts live as long as the builder keeps either one.
  auto parts = std::make_shared<ProgramParts>(assemble_program());
  shell::set_setup(builder, [parts](shell::App& app) { return setup_app(app, parts->steps); });
  shell::set_command_handler(builder, [parts](shell::PageCall& call) { return parts->commands.dispatch(call); });

  std::optional<shell::AppConfig> config;
  std::string config_error;
  auto thread = shell::run_on_own_thread(kConfigurationStack, [&] {
    try {
      // Pages passed in options replace the embedded ones; exceptions are caught here so they do
      // not leave the thread.
      config = config::build_generated_context(options.pages ? std::move(*options.pages) : config::embedded_pages());
    } catch (const std::exception& error) {
      config_error = error.what();
    }
  });
  if (!thread) {
    std::fprintf(stderr, "Pictavo: %s\n", thread.error().c_str());
    return kStartFailureCode;
  }
  // config is empty only when building it threw; config_error then holds the reason.
  if (!config) {
    std::fprintf(stderr, "Pictavo: the configuration cannot be built: %s\n", config_error.c_str());
    return kStartFailureCode;
  }

  auto ran = shell::run_shell_app(std::move(builder), *config);
  // A normal return from the shell also counts as a failure, with a fixed message.
  return start_failure(ran ? std::string("the shell ended unexpectedly") : ran.error());
}

int program_entry(int argc, char** argv) { return run_app(process_arguments(argc, argv)); }

}  // namespace pictavo
