#include "core/settings_access.h"

#include "core/settings_file.h"
#include "core/states.h"

namespace pictavo {

Result<Settings> read_settings(shell::App& app) {
  auto lock = app.get_state<SettingsState>().lock_to_read();
  if (!lock) return std::move(lock).take_error();
  return clone_settings(**lock);
}

Result<Settings> change_settings(shell::App& app, const std::function<void(Settings&)>& store) {
  auto lock = app.get_state<SettingsState>().lock_to_change();
  if (!lock) return std::move(lock).take_error();
  Settings& live = **lock;
  store(live);
  // Queued while still locked, so the writes reach the saver in the order of the changes.
  if (auto saved = queue_settings_save(app, live); !saved) return std::move(saved).take_error();
  return clone_settings(live);
}

}  // namespace pictavo
