#include "shell/win32/window_frame.h"

#include <cmath>

namespace pictavo::shell::win32 {
namespace {

using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

}  // namespace

FrameStyle frame_style(const WindowSpec& spec) {
  FrameStyle frame;
  if (spec.decorations) {
    frame.style = WS_OVERLAPPEDWINDOW;
    if (!spec.resizable) frame.style &= ~static_cast<DWORD>(WS_THICKFRAME);
  } else {
    // A taskbar button that minimises and restores, and snapping when it can be sized.
    frame.style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (spec.resizable) frame.style |= WS_THICKFRAME;
  }
  if (!spec.maximizable) frame.style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
  // Over a backdrop the window paints under its view too: what the page leaves clear shows it.
  if (!spec.backdrop) frame.style |= WS_CLIPCHILDREN;
  if (spec.topmost) frame.ex_style |= WS_EX_TOPMOST;
  if (spec.taskbar_hidden) frame.ex_style |= WS_EX_TOOLWINDOW;
  if (spec.transparent) frame.ex_style |= WS_EX_NOREDIRECTIONBITMAP;
  return frame;
}

int physical_of(double logical, UINT dpi) { return static_cast<int>(std::lround(logical * dpi / kDefaultDpi)); }

int resize_band(const FrameStyle& style, bool decorations, UINT dpi) {
  if (decorations || (style.style & WS_THICKFRAME) == 0) return 0;
  return MulDiv(kResizeBand, static_cast<int>(dpi), static_cast<int>(kDefaultDpi));
}

FrameDrawing frame_drawing(const WindowSpec& spec) {
  if (spec.decorations) return FrameDrawing::system;
  return spec.shadow ? FrameDrawing::shadow : FrameDrawing::none;
}

bool top_band_in_client(FrameDrawing drawing) { return drawing == FrameDrawing::shadow; }

SIZE outer_size(SIZE inner, const FrameStyle& style, bool decorations, UINT dpi) {
  if (!decorations) {
    const int band = resize_band(style, decorations, dpi);
    return {inner.cx + 2 * band, inner.cy + 2 * band};
  }
  RECT rect{0, 0, inner.cx, inner.cy};
  static const auto adjust = reinterpret_cast<AdjustForDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  if (adjust) adjust(&rect, style.style, FALSE, style.ex_style, dpi);
  else AdjustWindowRectEx(&rect, style.style, FALSE, style.ex_style);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

RECT initial_frame(const WindowSpec& spec, const FrameStyle& style, const RECT& work_area, UINT dpi) {
  const double width = spec.inner_size ? spec.inner_size->width : kDefaultInnerWidth;
  const double height = spec.inner_size ? spec.inner_size->height : kDefaultInnerHeight;
  SIZE outer = outer_size({physical_of(width, dpi), physical_of(height, dpi)}, style, spec.decorations, dpi);
  LONG left = work_area.left, top = work_area.top;
  if (spec.centered) {
    left += (work_area.right - work_area.left - outer.cx) / 2;
    top += (work_area.bottom - work_area.top - outer.cy) / 2;
  }
  return {left, top, left + outer.cx, top + outer.cy};
}

}  // namespace pictavo::shell::win32
