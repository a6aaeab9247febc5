#include "shell/win32/monitor_dpi.h"

#include <shellscalingapi.h>

#include "shell/win32/window_frame.h"

namespace pictavo::shell::win32 {

UINT dpi_of_monitor(HMONITOR monitor) {
  UINT x = 0;
  UINT y = 0;
  if (monitor && SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x != 0) return x;
  HDC screen = GetDC(nullptr);
  const auto dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(nullptr, screen);
  return dpi ? dpi : static_cast<UINT>(kDefaultDpi);
}

}  // namespace pictavo::shell::win32
