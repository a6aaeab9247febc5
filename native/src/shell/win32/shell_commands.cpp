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

}  // namespace pictavo::shell::win32

namespace pictavo::shell::protocol {

template <class BackendWindow>
int CommandWindow<BackendWindow>::scale() const {
  return win32::whole_scale(window_.dpi());
}

template <class BackendWindow>
protocol::PixelSize CommandWindow<BackendWindow>::size() const {
  RECT inner = window_.inner_rect();
  return {inner.right - inner.left, inner.bottom - inner.top};
}

template <class BackendWindow>
protocol::PixelPoint CommandWindow<BackendWindow>::frame_position() const {
  RECT frame{};
  GetWindowRect(window_.handle(), &frame);
  return {frame.left, frame.top};
}

template <class BackendWindow>
std::optional<protocol::MonitorArea> CommandWindow<BackendWindow>::current_monitor() const {
  HMONITOR monitor = MonitorFromWindow(window_.handle(), MONITOR_DEFAULTTONULL);
  if (!monitor) return std::nullopt;
  return win32::monitor_area(monitor);
}

template <class BackendWindow>
std::vector<protocol::MonitorArea> CommandWindow<BackendWindow>::monitors() const {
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
  for (HMONITOR monitor : found) list.push_back(win32::monitor_area(monitor));
  return list;
}

template <class BackendWindow>
protocol::PixelPoint CommandWindow<BackendWindow>::cursor_position() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  return {cursor.x, cursor.y};
}

template <class BackendWindow>
std::string CommandWindow<BackendWindow>::title() const {
  int length = GetWindowTextLengthW(window_.handle());
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  length = GetWindowTextW(window_.handle(), text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return windows::utf8_from_wide(text);
}

template <class BackendWindow>
bool CommandWindow<BackendWindow>::dark_theme() const {
  DWORD light = 1, bytes = sizeof light;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &bytes) != ERROR_SUCCESS) {
    return false;
  }
  return light == 0;
}

template <class BackendWindow>
bool CommandWindow<BackendWindow>::maximized() const {
  return IsZoomed(window_.handle());
}
template <class BackendWindow>
bool CommandWindow<BackendWindow>::minimized() const {
  return IsIconic(window_.handle());
}
template <class BackendWindow>
bool CommandWindow<BackendWindow>::visible() const {
  return IsWindowVisible(window_.handle());
}
template <class BackendWindow>
bool CommandWindow<BackendWindow>::focused() const {
  return GetForegroundWindow() == window_.handle();
}
template <class BackendWindow>
bool CommandWindow<BackendWindow>::decorated() const {
  return window_.decorated();
}
template <class BackendWindow>
bool CommandWindow<BackendWindow>::resizable() const {
  return window_.resizable();
}

template class CommandWindow<win32::Win32ShellWindow>;

}  // namespace pictavo::shell::protocol
