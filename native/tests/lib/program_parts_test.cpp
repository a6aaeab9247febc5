// The program as it is assembled for a real start: every OS service of the backend, and the
// capture sound behind the settings command.
#include "lib/program_parts.h"

#include <gtest/gtest.h>

#include "os/linux/pulse_sound_output.h"
#include "os/linux/x11_screen.h"
#include "os/services.h"

namespace pictavo {
namespace {

TEST(AssembledProgram, CarriesEveryServiceOfTheBackend) {
  ProgramParts parts = assemble_program();
  ASSERT_TRUE(parts.steps.make_services);
  os::Services services = parts.steps.make_services();
  EXPECT_NE(dynamic_cast<os::PulseSoundOutput*>(&services.sound()), nullptr);
  EXPECT_NE(dynamic_cast<os::X11Screen*>(&services.screen()), nullptr);
}

TEST(AssembledProgram, PlaysTheCaptureSoundAfterASoundChange) {
  ProgramParts parts = assemble_program();
  EXPECT_TRUE(parts.steps.followups.play_capture_sound);
  EXPECT_TRUE(parts.steps.followups.launch_tool);
  EXPECT_FALSE(parts.steps.register_capture_states.empty());
}

}  // namespace
}  // namespace pictavo
