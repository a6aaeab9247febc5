#include "lib/setup_app.h"

#include "core/settings_file.h"
#include "core/states.h"
#include "core/window_management.h"
#include "os/window_effects.h"

namespace pictavo {

bool asks_minimized(const std::vector<std::string>& command_line) {
  for (const auto& arg : command_line) {
    if (arg == kMinimizedSwitch) return true;
  }
  return false;
}

Status setup_app(shell::App& app, const StartSteps& steps) {
  // A program built without one of its services stops here, before anything has changed.
  if (!steps.make_services) return make_error("The program has no OS services");
  // A bundle that lacks a service cannot be built, so what comes back is complete.
  os::Services services = steps.make_services();

  Settings settings = load_settings(app);
  const bool autostart = settings.autostart;

  // Every state before any step that could use one.
  (void)app.register_state<SettingsState>(std::move(settings));
  register_settings_saver(app);
  for (const auto& register_states : steps.register_capture_states) register_states(app);
  (void)app.register_state<Quitting>();
  (void)app.register_state<HotkeyControl>();
  (void)app.register_state<FollowUps>(steps.followups);
  (void)app.register_state<os::Services>(std::move(services));
  // What earlier runs left in the frames folder; nothing of this run is there yet.
  if (steps.clear_earlier_frames) steps.clear_earlier_frames(app);

  if (steps.promote_tray_icon) steps.promote_tray_icon(app);

  if (auto main = app.find_window("main")) {
    os::WindowEffects& effects = app.get_state<os::Services>().window_effects();
    exclude_from_capture(effects, *main);
    set_window_corners(effects, *main, true);
    main->listen_window_events(guard_main_window_close(app));
  }

  if (steps.followups.build_tray) {
    if (auto built = steps.followups.build_tray(app); !built) return built;
  }
  if (steps.spawn_promotion_thread) {
    if (auto spawned = steps.spawn_promotion_thread(app); !spawned) return spawned;
  }
  if (steps.spawn_hotkey_thread) {
    if (auto spawned = steps.spawn_hotkey_thread(app); !spawned) return spawned;
  }
  if (steps.followups.apply_autostart) (void)steps.followups.apply_autostart(app, autostart);

  if (asks_minimized(app.command_line())) hide_main_to_tray(app);
  else show_main_window(app);
  // Last and off the event loop: the main window and the tray do not wait for it.
  if (steps.prepare_first_capture) {
    app.run_blocking_job([&app, prepare = steps.prepare_first_capture] { prepare(app); });
  }
  return {};
}

void on_second_instance(shell::App& app, const std::vector<std::string>&, const std::filesystem::path&) {
  show_main_window(app);
}

}  // namespace pictavo
