#pragma once
// The display server's attachment of one of our shared segments, on the toolkit's connection.
// It lasts as long as the segment, not as long as one window that shows it: a server that maps
// the segment afresh for each window faults the whole mapping in again each time.
#include "base/x11/shared_segment.h"

namespace pictavo::shell::gtk {

// Main thread: the segment's attachment on `display`, made now when it has none there; null when
// the server cannot map it (one on another machine). It detaches at once on the main thread;
// from any other, the detach is posted to it.
x11::ServerAttachment* attached_segment(Display* display, x11::SharedSegment& segment);

}  // namespace pictavo::shell::gtk
