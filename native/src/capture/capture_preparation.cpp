#include "capture/capture_preparation.h"

#include "capture/capture_states.h"
#include "capture/pointer_monitor.h"
#include "os/screen.h"
#include "os/services.h"

namespace pictavo {

void prepare_capture(shell::App& app) {
  os::Screen& screen = app.get_state<os::Services>().screen();
  auto monitor = monitor_under_pointer(screen);
  if (!monitor) return;
  screen.prepare_copy(*monitor);
  (void)app.get_state<CaptureState>().frames->prepare(frame_bytes(*monitor));
  app.prepare_backdrop(rect_width(*monitor), rect_height(*monitor));
}

}  // namespace pictavo
