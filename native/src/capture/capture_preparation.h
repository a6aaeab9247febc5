#pragma once
// The first capture after start made as quick as a later one: what it would set up and fault
// in (the screen's copy memory, the frame's, the overlay's) is made ready at start, for the
// monitor under the pointer then, and kept as a capture's own would be, let go after a while
// without a capture.
#include "shell/app.h"

namespace pictavo {

// Blocking, a job's work. Needs the OS services and the capture state; a failure leaves the
// first capture to make its own.
void prepare_first_capture(shell::App& app);

}  // namespace pictavo
