#pragma once
// How a WindowSpec becomes a Win32 window: its styles, its first rectangle, and the outer size
// for an inner one. A window without decorations is all client area (its frame is kept for
// snapping and sizing, but takes no room); with them it is an ordinary framed window.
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
// The band along a frameless window's edges that sizes it.
inline constexpr int kResizeBand = 6;

// The outer size whose client area is `inner` physical pixels.
SIZE outer_size(SIZE inner, const FrameStyle& style, bool decorations, UINT dpi);

// The first outer rectangle: the inner size (logical, at `dpi`), centred in `work_area` or at
// its top-left corner.
RECT initial_frame(const WindowSpec& spec, const FrameStyle& style, const RECT& work_area, UINT dpi);

// Physical pixels of a logical length at `dpi`.
int physical_of(double logical, UINT dpi);

}  // namespace pictavo::shell::win32
