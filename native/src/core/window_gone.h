#pragma once
// Closing a window and waiting until the shell reports it destroyed, for a caller that needs
// its label free again (a window of the same label is about to be created).
#include <chrono>
#include <string_view>

#include "shell/app.h"

namespace pictavo {

// True once the window is gone, at once when there is none; false when it still stands after
// the limit (the close was vetoed, could not be posted, or the main thread is stuck).
bool close_and_wait_until_gone(shell::App& app, std::string_view label, std::chrono::milliseconds limit);

}  // namespace pictavo
