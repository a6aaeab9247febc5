#include "core/window_management.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/followups.h"
#include "core/states.h"

namespace pictavo {

namespace {

constexpr const char* kMain = "main";

bool is_closable_label(std::string_view label) {
  return label == "capture" || label == "preview" || label == "ruler" || label == "ruler-settings";
}

void close_window_job(shell::App& app, const std::string& label) {
  // A pause, not a wait for an event: the page reads its answer before its window goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (label == "ruler") close_window_by_label(app, "ruler-settings");
  close_window_by_label(app, label);
}

// Shows the main window when this window is destroyed; a close at shutdown brings nothing back.
void reopen_main_when_gone(shell::App& app, shell::Window& window) {
  window.listen_window_events([&app](shell::WindowEvent& event) {
    if (event.kind() != shell::WindowEventKind::destroyed) return;
    if (app.get_state<Quitting>().value.load()) return;
    app.run_blocking_job([&app] { show_main_window(app); });
  });
}

void minimize_main_job(shell::App& app) {
  auto main = app.find_window(kMain);
  if (!main) return;
  (void)main->set_taskbar_hidden(false);
  (void)main->minimize();
}

}  // namespace

void show_main_window(shell::App& app) {
  auto main = app.find_window(kMain);
  if (!main) return;
  (void)main->set_taskbar_hidden(false);
  (void)main->show();
  (void)main->restore();
  (void)main->focus();
}

void hide_main_to_tray(shell::App& app) {
  auto tray = app.find_tray(kTrayId);
  if (tray) {
    (void)tray->set_visible(true);
  } else if (app.has_state<FollowUps>() && app.get_state<FollowUps>().build_tray) {
    if (auto built = app.get_state<FollowUps>().build_tray(app); !built) {
      std::fprintf(stderr, "Pictavo tray: %s\n", built.error().c_str());
    }
    tray = app.find_tray(kTrayId);
  }
  auto main = app.find_window(kMain);
  if (!main) return;
  if (tray && tray->is_hosted()) {
    (void)main->set_taskbar_hidden(true);
    (void)main->minimize();
    (void)main->hide();
    return;
  }
  // No tray shows the icon, so nothing would bring a hidden window back: it waits on the
  // taskbar instead. Minimised before it is shown, so that a window never shown maps minimised.
  (void)main->set_taskbar_hidden(false);
  (void)main->minimize();
  (void)main->show();
}

void close_window_by_label(shell::App& app, std::string_view label) {
  if (auto window = app.find_window(label)) (void)window->close();
}

void exclude_from_capture(os::WindowEffects& effects, shell::Window& window) {
  if (auto handle = window.query_native_handle()) effects.exclude_from_capture(*handle);
}

void set_window_corners(os::WindowEffects& effects, shell::Window& window, bool round) {
  if (auto handle = window.query_native_handle()) effects.set_corners(*handle, round);
}

std::string shell_error_text(Error error) { return std::move(error.text); }

Status close_window(shell::App& app, const std::string& label, bool then_reopen_main) {
  if (label == kMain) {
    if (!app.find_window(kMain)) return make_error("Window is missing");
    app.run_blocking_job([&app] { hide_main_to_tray(app); });
    return {};
  }
  if (!is_closable_label(label)) return make_error("Unknown window");
  auto window = app.find_window(label);
  if (!window) return make_error("Window is missing");
  if (then_reopen_main) reopen_main_when_gone(app, *window);
  app.run_blocking_job([&app, label] { close_window_job(app, label); });
  return {};
}

Status minimize_main(shell::App& app) {
  if (!app.find_window(kMain)) return make_error("Window is missing");
  app.run_blocking_job([&app] { minimize_main_job(app); });
  return {};
}

void reopen_main(shell::App& app) {
  app.run_blocking_job([&app] { show_main_window(app); });
}

shell::WindowListener guard_main_window_close(shell::App& app) {
  return [&app](shell::WindowEvent& event) {
    if (event.kind() != shell::WindowEventKind::close_requested) return;
    if (app.get_state<Quitting>().value.load()) return;
    event.veto_close();
    app.run_blocking_job([&app] { hide_main_to_tray(app); });
  };
}

}  // namespace pictavo
