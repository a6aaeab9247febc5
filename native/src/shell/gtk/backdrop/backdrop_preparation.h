#pragma once
// The shared segment of the first backdrop, made ready before any window asks for one: the
// first capture after start would otherwise wait while both sides fault a screen's worth of
// fresh memory in.
#include <cstdint>

#include "shell/gtk/backdrop/backdrop_pixels.h"
#include "shell/gtk/ui_thread.h"

namespace pictavo::shell::gtk {

// A segment for a backdrop of width x height: its pages present here (on the caller's thread),
// then, on the main thread, attached by the server and each page of the server's mapping
// written once; kept as the spare of `segments` unless that holds one already or last served
// another size. Failures leave the first backdrop to make its own.
void prepare_backdrop_segment(UiThread& main, BackdropSegments& segments, std::uint32_t width, std::uint32_t height);

}  // namespace pictavo::shell::gtk
