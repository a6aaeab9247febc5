#pragma once
// A monitor's own effective DPI, which a per-monitor aware process sees unscaled.
#include <windows.h>

namespace pictavo::shell::win32 {

// The monitor's DPI; the system's when the monitor gives none.
UINT dpi_of_monitor(HMONITOR monitor);

}  // namespace pictavo::shell::win32
