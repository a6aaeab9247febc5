#include "tray/autostart.h"

#include "os/autostart.h"
#include "os/process_info.h"
#include "os/services.h"

namespace pictavo {

Status apply_autostart(shell::App& app, bool enabled) {
  if (!app.has_state<os::Services>()) return make_error("Autostart is not available on this system");
  auto& services = app.get_state<os::Services>();
  if (!services.autostart || !services.process) return make_error("Autostart is not available on this system");
  auto program = services.process->program_path();
  if (!program) return std::move(program).take_error();
  // The switch the setup step looks for to start hidden in the tray.
  if (enabled) return services.autostart->enable(*program, {"--minimized"});
  return services.autostart->disable();
}

}  // namespace pictavo
