#pragma once
// An in-memory app with the settings state, HotkeyControl, fake OS services and follow-up
// hooks that record their calls in one log, so that the order of steps shows.
#include <string>
#include <vector>

#include "core/followups.h"
#include "core/states.h"
#include "core/test_support.h"
#include "os/fake_services.h"

namespace pictavo::testing {

struct ShortcutFixture : AppFixture {
  FakeServices fakes;
  std::vector<std::string> steps;
  std::optional<std::string> build_tray_error;

  explicit ShortcutFixture(Settings settings = default_settings()) : AppFixture(std::move(settings)) {
    app.register_state<HotkeyControl>();
    app.register_state<os::Services>(fakes.bundle());
    FollowUps followups;
    followups.build_tray = [this](shell::App&) -> Status {
      steps.push_back("build_tray");
      if (build_tray_error) return make_error(*build_tray_error);
      return {};
    };
    followups.launch_tool = [this](shell::App&, const std::string& tool) { steps.push_back("launch " + tool); };
    followups.show_ruler = [this](shell::App&) { steps.push_back("show_ruler"); };
    app.register_state<FollowUps>(std::move(followups));
  }

  HotkeyRecord& hotkeys() { return *fakes.hotkeys->record; }
};

}  // namespace pictavo::testing
