#pragma once
// What a window message stands for as input a page would have had: a button going down or up
// at a point of the view, or a key going down or up.
#include <windows.h>

#include <optional>

#include "shell/protocol/early_input.h"

namespace pictavo::shell::win32 {

// `view` is the view's place in the client area; `scale` the physical pixels per CSS pixel.
// Nothing for a message that is no press, release or key.
std::optional<EarlyEvent> early_event(UINT message, WPARAM wparam, LPARAM lparam, RECT view, double scale);

}  // namespace pictavo::shell::win32
