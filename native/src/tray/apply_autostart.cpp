#include "tray/apply_autostart.h"

#include "os/services.h"

namespace pictavo {

Status apply_autostart(os::Autostart& entry, os::ProcessInfo& process, bool enabled) {
  auto program = process.program_path();
  if (!program) return std::move(program).take_error();
  // The switch the setup step looks for to start hidden in the tray.
  if (enabled) return entry.enable(*program, {"--minimized"});
  return entry.disable();
}

Status apply_autostart(shell::App& app, bool enabled) {
  auto& services = app.get_state<os::Services>();
  return apply_autostart(services.autostart(), services.process(), enabled);
}

}  // namespace pictavo
