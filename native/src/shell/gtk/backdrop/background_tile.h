#pragma once
// The X server paints a window's pixmap background through a graphics context it keeps for the
// next paint, and leaves that pixmap in it as its tile. So the last background pixmap painted
// outlives every client's reference to it, and a shared segment under it stays mapped by the
// server after the program has let the segment go.
// Xlib's display, declared as Xlib declares it, so that includers are spared its macros.
typedef struct _XDisplay Display;  // NOLINT(modernize-use-using,bugprone-reserved-identifier): Xlib's own

namespace pictavo::shell::gtk {

// Has the server paint a one-pixel background of ours in its place: a window of one pixel at the
// screen's origin, showing what the screen shows there, mapped and destroyed at once. Call once
// the background pixmap is freed; for pixmaps of the root window's depth.
void replace_server_background_tile(Display* display);

}  // namespace pictavo::shell::gtk
