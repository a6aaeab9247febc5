#include "os/services.h"

#include <gtest/gtest.h>

#include "os/fake_services.h"

namespace pictavo {
namespace {

TEST(Services, EveryServiceIsReachableAndABundleWithoutOneStopsTheProgramNamingIt) {
  testing::FakeServices fakes;
  os::Services services = fakes.bundle();
  EXPECT_EQ(&services.screen(), fakes.screen.get());
  EXPECT_EQ(&services.window_effects(), fakes.window_effects.get());
  EXPECT_EQ(&services.process(), fakes.process.get());

  struct Case {
    void (*drop)(testing::FakeServices&);
    const char* message;
  };
  for (const Case& c : std::initializer_list<Case>{
           {[](testing::FakeServices& f) { f.screen = nullptr; }, "the OS services lack the screen\n"},
           {[](testing::FakeServices& f) { f.sound = nullptr; }, "the OS services lack the sound output\n"},
           {[](testing::FakeServices& f) { f.window_effects = nullptr; }, "the OS services lack the window effects\n"},
           {[](testing::FakeServices& f) {
              f.desktop = nullptr;
              f.process = nullptr;
            },
            "the OS services lack the desktop, the process facts\n"},
       }) {
    testing::FakeServices partial;
    c.drop(partial);
    EXPECT_DEATH((void)partial.bundle(), c.message);
  }
}

}  // namespace
}  // namespace pictavo
