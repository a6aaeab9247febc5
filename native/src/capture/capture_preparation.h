#pragma once
// The first capture after start, or after an idle spell, made as quick as a later one: what it
// would set up and fault in (the screen's copy memory, the frame's, the overlay's) is made
// ready beforehand, for the monitor under the pointer then, and kept as a capture's own would
// be, let go after a while without a capture. At start that is a job of its own; in a capture it
// is done in the pause while the desktop redraws what the program's windows covered.
#include "shell/app.h"

namespace pictavo {

// Blocking, a job's work. Needs the OS services and the capture state; a failure leaves the
// capture to make its own. Whatever is held already, of the size asked for, stays as it is.
void prepare_capture(shell::App& app);

}  // namespace pictavo
