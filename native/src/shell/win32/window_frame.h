#pragma once
// How a WindowSpec becomes a Win32 window: its styles, its first rectangle, and the outer size
// for an inner one. A window without decorations is all page but for the band that sizes a
// resizable one, which lies around it (its frame is kept for snapping and sizing); with them it
// is an ordinary framed window.
#include <windows.h>

#include <optional>

#include "shell/window_options.h"

namespace pictavo::shell::win32 {

struct FrameStyle {
  DWORD style = 0;
  DWORD ex_style = 0;
};

FrameStyle frame_style(const WindowSpec& spec);

inline constexpr double kDefaultDpi = 96.0;
inline constexpr double kDefaultInnerWidth = 800;
inline constexpr double kDefaultInnerHeight = 600;
// The band along a frameless window's edges that sizes it, at the default DPI.
inline constexpr int kResizeBand = 6;

// The sizing band of a frameless resizable window at `dpi`, in physical pixels, on each side,
// outside the page, which gets the whole inner size. 0 otherwise.
int resize_band(const FrameStyle& style, bool decorations, UINT dpi);

// What the window manager draws around a frameless window: its shadow, kept through a pixel of
// frame laid into the client area (transparent windows too), or nothing of its frame at all.
enum class FrameDrawing { system, shadow, none };
FrameDrawing frame_drawing(const WindowSpec& spec);

// Whether the top of the sizing band lies in the client area, above the page: where the window
// manager draws the frame, a non-client band along the top would be painted as a bar (Windows 10
// draws only the left, right and bottom ones clear). Elsewhere the whole band is non-client.
bool top_band_in_client(FrameDrawing drawing);

// The outer size whose page (the client area of a framed window) is `inner` physical pixels.
SIZE outer_size(SIZE inner, const FrameStyle& style, bool decorations, UINT dpi);

// The first outer rectangle: the inner size (logical, at `dpi`), centred in `work_area` or at
// its top-left corner.
RECT initial_frame(const WindowSpec& spec, const FrameStyle& style, const RECT& work_area, UINT dpi);

// Physical pixels of a logical length at `dpi`.
int physical_of(double logical, UINT dpi);

}  // namespace pictavo::shell::win32
