#include "os/services.h"

#include <gtest/gtest.h>

#include "os/fake_services.h"

namespace pictavo {
namespace {

TEST(Services, ACompleteBundlePassesAndEachMissingServiceIsNamed) {
  EXPECT_TRUE(os::check_services(testing::fake_services()).ok());
  struct Case {
    void (*drop)(os::Services&);
    const char* error;
  };
  for (const Case& c : std::initializer_list<Case>{
           {[](os::Services& s) { s.screen = nullptr; }, "The OS services lack the screen"},
           {[](os::Services& s) { s.sound = nullptr; }, "The OS services lack the sound output"},
           {[](os::Services& s) { s.dialogs = nullptr; }, "The OS services lack the dialogs"},
           {[](os::Services& s) { s.desktop = nullptr; }, "The OS services lack the desktop"},
           {[](os::Services& s) { s.hotkeys = nullptr; }, "The OS services lack the hotkeys"},
           {[](os::Services& s) { s.autostart = nullptr; }, "The OS services lack the autostart entry"},
           {[](os::Services& s) { s.process = nullptr; }, "The OS services lack the process facts"},
           {[](os::Services& s) { s.tray_icon_settings = nullptr; }, "The OS services lack the tray icon settings"},
           {[](os::Services& s) {
              s = os::Services(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            },
            "The OS services lack the screen, the sound output, the dialogs, the desktop, the hotkeys, "
            "the autostart entry, the process facts, the tray icon settings"},
       }) {
    os::Services services = testing::fake_services();
    c.drop(services);
    Status checked = os::check_services(services);
    ASSERT_FALSE(checked.ok()) << c.error;
    EXPECT_EQ(checked.error(), c.error);
  }
}

}  // namespace
}  // namespace pictavo
