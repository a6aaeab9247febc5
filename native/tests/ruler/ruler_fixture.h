#pragma once
// The in-memory app with the settings state and the fake OS services the ruler windows use.
#include "core/test_support.h"
#include "os/fake_services.h"

namespace pictavo::testing {

struct RulerApp : AppFixture {
  FakeServices fakes;
  explicit RulerApp(Settings settings = default_settings()) : AppFixture(std::move(settings)) {
    app.register_state<os::Services>(fakes.bundle());
  }
};

}  // namespace pictavo::testing
