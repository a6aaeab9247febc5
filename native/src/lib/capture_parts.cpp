/*
 * Plugs the capture subsystem into the program. It adds the capture commands and a start step that
 * registers CaptureState and PreviewState. It also fills the steps that clear earlier frames and
 * prepare the first capture, and the follow-ups that play the capture sound and launch a tool.
 */
#include "capture/capture_commands.h"
#include "capture/capture_flow.h"
#include "capture/capture_preparation.h"
#include "capture/capture_states.h"
#include "capture/earlier_frames.h"
#include "capture/sound_choice.h"
#include "lib/program_parts.h"

namespace pictavo {

void plug_capture(ProgramParts& parts) {
  add_capture_commands(parts.commands);
  // Appended to a list, so other subsystems can add their own state registrations.
  parts.steps.register_capture_states.emplace_back([](shell::App& app) {
    (void)app.register_state<CaptureState>();
    (void)app.register_state<PreviewState>();
  });
  parts.steps.clear_earlier_frames = clear_earlier_runs_frames;
  parts.steps.prepare_first_capture = prepare_capture;
  parts.steps.followups.play_capture_sound = [](shell::App& app, const std::string& sound) {
    play_sound_for_capture(app, sound);
  };
  parts.steps.followups.launch_tool = [](shell::App& app, const std::string& tool) { launch_tool(app, tool); };
}

}  // namespace pictavo
