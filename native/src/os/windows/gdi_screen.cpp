// The screen through GDI: one block transfer of the monitor into a top-down 32-bit section,
// which layered windows join through CAPTUREBLT.
#include <windows.h>

#include <dwmapi.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/pixels.h"
#include "base/windows/system_message.h"
#include "base/windows/unique_handle.h"
#include "base/windows/wide_text.h"
#include "os/screen.h"

namespace pictavo::os {

namespace windows {

using pictavo::windows::UniqueBitmap;
using pictavo::windows::UniqueDc;
using pictavo::windows::UniqueScreenDc;

namespace {

// The system's message for the code, a blank and the code as an HRESULT in parentheses; the code
// alone when the system has no message.
std::string hresult_error_text(DWORD code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(HRESULT_FROM_WIN32(code)));
  std::string message = pictavo::windows::system_message(code);
  if (message.empty()) return hex;
  return message + " (" + hex + ")";
}

// The section's bitmap stays selected into the memory context while this lives.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() {
    if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Windows that report themselves visible but that the compositor keeps off screen (suspended
// store apps, windows of other virtual desktops).
bool is_cloaked(HWND window) {
  DWORD cloaked = 0;
  return SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked != 0;
}

// The frame as drawn: since Windows 10 the outer rectangle also holds invisible resize borders.
bool outer_rect(HWND window, RECT& rect) {
  if (SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &rect, sizeof rect))) return true;
  return GetWindowRect(window, &rect) != FALSE;
}

BOOL CALLBACK enum_window_proc(HWND window, LPARAM gathered) {
  auto& out = *reinterpret_cast<std::vector<ListedWindow>*>(gathered);
  if (!IsWindowVisible(window) || is_cloaked(window)) return TRUE;
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return TRUE;
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, title.data(), length + 1);
  if (copied <= 0) return TRUE;
  title.resize(static_cast<std::size_t>(copied));
  RECT rect{};
  if (!outer_rect(window, rect)) return TRUE;
  out.push_back(
      ListedWindow{ScreenRect{rect.left, rect.top, rect.right, rect.bottom}, pictavo::windows::utf8_from_wide(title)});
  return TRUE;
}

class GdiScreen : public Screen {
 public:
  Result<ScreenPoint> pointer_position() override {
    POINT point{};
    if (!GetCursorPos(&point)) return make_error("Cursor position: " + hresult_error_text(GetLastError()));
    return ScreenPoint{point.x, point.y};
  }

  Result<ScreenRect> monitor_at(ScreenPoint point) override {
    HMONITOR monitor = MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return make_error("Could not find the active display");
    const RECT& r = info.rcMonitor;
    return ScreenRect{r.left, r.top, r.right, r.bottom};
  }

  Result<RgbaImage> copy_area(const ScreenRect& area, std::vector<std::uint8_t> into) override {
    const std::int64_t wide = std::int64_t{area.right} - area.left;
    const std::int64_t high = std::int64_t{area.bottom} - area.top;
    if (wide <= 0 || high <= 0 || wide > INT32_MAX || high > INT32_MAX) {
      return make_error("The display has invalid dimensions");
    }
    const int width = static_cast<int>(wide);
    const int height = static_cast<int>(high);

    UniqueScreenDc screen(GetDC(nullptr));
    if (!screen.valid()) return make_error("Could not access the display");
    UniqueDc memory(CreateCompatibleDC(screen.get()));
    if (!memory.valid()) return make_error("Could not create a capture buffer");

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows top-down, in image order
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap section(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section.valid()) return make_error("Could not create bitmap: " + hresult_error_text(GetLastError()));

    Selection selected(memory.get(), section.get());
    if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY | CAPTUREBLT)) {
      return make_error("Screen capture failed: " + hresult_error_text(GetLastError()));
    }
    GdiFlush();  // the section's bits are complete only once GDI's queue is empty
    if (bits == nullptr) return make_error("Screen capture failed: " + hresult_error_text(ERROR_INVALID_DATA));
    // The fourth byte is not alpha (Wine leaves it 0): the conversion sets 255.
    return bgrx_to_rgba(static_cast<const std::uint8_t*>(bits), static_cast<std::uint32_t>(width),
                        static_cast<std::uint32_t>(height), static_cast<std::size_t>(width) * 4, std::move(into));
  }

  // Each copy makes and frees its own section, so nothing lasts from one copy to the next that
  // could be made ready ahead of it.
  void prepare_copy(const ScreenRect&) override {}

  std::vector<ListedWindow> list_windows() override {
    std::vector<ListedWindow> out;
    // Top-level windows in Z order, topmost first; a failure part-way keeps what was gathered.
    EnumWindows(enum_window_proc, reinterpret_cast<LPARAM>(&out));
    return out;
  }

  void flush_composition() override { DwmFlush(); }
};

}  // namespace

}  // namespace windows

std::shared_ptr<Screen> make_system_screen() { return std::make_shared<windows::GdiScreen>(); }

}  // namespace pictavo::os
