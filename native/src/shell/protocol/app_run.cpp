#include "shell/protocol/app_run.h"

#include <cstdlib>

#include "base/utf8_path.h"
#include "shell/protocol/app_start.h"

namespace pictavo::shell {

void run_app(common::ShellApp& app, std::unique_ptr<common::InstanceGuard> guard,
             const std::function<void()>& run_loop) {
  app.thread().post([&app] { start_configured_app(app, app.config(), app.builder()); });
  if (guard) {
    // Listening after the start is queued: a second start is answered after the setup step.
    guard->listen([&app](common::SecondStart start) {
      app.thread().post([&app, start = std::move(start)] {
        if (app.builder().on_second_instance) {
          app.builder().on_second_instance(app, start.args, path_from_utf8(start.working_folder));
        }
      });
    });
    app.keep_guard(std::move(guard));
  }
  run_loop();
  app.release_shell_resources();
  app.exit_process(app.exit_code());
}

}  // namespace pictavo::shell
