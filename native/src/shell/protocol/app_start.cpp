#include "shell/protocol/app_start.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pictavo::shell {
namespace {

constexpr int kStartFailure = 101;

}  // namespace

void stop_failed_start(App& app, const std::string& message) {
  std::fprintf(stderr, "Pictavo: %s\n", message.c_str());
  app.exit_process(kStartFailure);
  std::abort();  // not reached
}

void start_configured_app(App& app, const AppConfig& config, const ShellBuilder& builder) {
  for (const auto& spec : config.windows) {
    auto created = app.create_window(spec);
    if (!created) stop_failed_start(app, "the window \"" + spec.label + "\" cannot be created: " + created.error());
  }
  if (builder.setup) {
    auto setup = builder.setup(app);
    if (!setup) stop_failed_start(app, "the setup failed: " + setup.error());
  }
}

}  // namespace pictavo::shell
