#include "shell/win32/shell_commands.h"

#include <windows.h>

#include <cmath>

#include "base/windows/wide_text.h"
#include "shell/win32/monitor_dpi.h"
#include "shell/win32/win32_shell_window.h"

namespace pictavo::shell::win32 {
namespace {

int whole_scale(UINT dpi) { return std::max(1, static_cast<int>(std::lround(dpi / kDefaultDpi))); }

// Each monitor with its own scale: the window's own may be another monitor's.
protocol::MonitorArea monitor_area(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  const RECT& r = info.rcMonitor;
  return {{r.left, r.top}, {r.right - r.left, r.bottom - r.top}, whole_scale(dpi_of_monitor(monitor))};
}

}  // namespace

const std::string& Win32ShellCommandWindow::label() const { return window_.label(); }
bool Win32ShellCommandWindow::gone() const { return window_.gone(); }
void Win32ShellCommandWindow::start_dragging() { window_.start_dragging(); }
bool Win32ShellCommandWindow::maximizable() const { return window_.maximizable(); }
void Win32ShellCommandWindow::toggle_maximize() { window_.toggle_maximize(); }
int Win32ShellCommandWindow::scale() const { return whole_scale(window_.dpi()); }

protocol::PixelSize Win32ShellCommandWindow::size() const {
  RECT inner = window_.inner_rect();
  return {inner.right - inner.left, inner.bottom - inner.top};
}

protocol::PixelPoint Win32ShellCommandWindow::frame_position() const {
  RECT frame{};
  GetWindowRect(window_.handle(), &frame);
  return {frame.left, frame.top};
}

std::optional<protocol::MonitorArea> Win32ShellCommandWindow::current_monitor() const {
  HMONITOR monitor = MonitorFromWindow(window_.handle(), MONITOR_DEFAULTTONULL);
  if (!monitor) return std::nullopt;
  return monitor_area(monitor);
}

std::vector<protocol::MonitorArea> Win32ShellCommandWindow::monitors() const {
  std::vector<HMONITOR> found;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  std::vector<protocol::MonitorArea> list;
  list.reserve(found.size());
  for (HMONITOR monitor : found) list.push_back(monitor_area(monitor));
  return list;
}

protocol::PixelPoint Win32ShellCommandWindow::cursor_position() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  return {cursor.x, cursor.y};
}

std::string Win32ShellCommandWindow::title() const {
  int length = GetWindowTextLengthW(window_.handle());
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  length = GetWindowTextW(window_.handle(), text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return windows::utf8_from_wide(text);
}

bool Win32ShellCommandWindow::dark_theme() const {
  DWORD light = 1, bytes = sizeof light;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &bytes) != ERROR_SUCCESS) {
    return false;
  }
  return light == 0;
}

bool Win32ShellCommandWindow::maximized() const { return IsZoomed(window_.handle()); }
bool Win32ShellCommandWindow::minimized() const { return IsIconic(window_.handle()); }
bool Win32ShellCommandWindow::visible() const { return IsWindowVisible(window_.handle()); }
bool Win32ShellCommandWindow::focused() const { return GetForegroundWindow() == window_.handle(); }
bool Win32ShellCommandWindow::decorated() const { return window_.decorated(); }
bool Win32ShellCommandWindow::resizable() const { return window_.resizable(); }

}  // namespace pictavo::shell::win32
