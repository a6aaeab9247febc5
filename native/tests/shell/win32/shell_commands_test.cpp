#include "shell/win32/shell_commands.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <shellscalingapi.h>

#include "import_hook.h"
#include "shell/win32/win32_shell_app.h"
#include "shell/win32/win32_shell_window.h"

namespace pictavo::shell::win32 {
namespace {

// Wine gives every monitor the system's DPI. The hooks below put the window on a monitor of
// 96 DPI that is not in the list, and give every listed monitor 192.
const auto kOtherMonitor = reinterpret_cast<HMONITOR>(0x5e11);  // NOLINT(performance-no-int-to-ptr)

HMONITOR WINAPI window_on_other_monitor(HWND /*window*/, DWORD /*flags*/) { return kOtherMonitor; }

HRESULT WINAPI dpi_by_monitor(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* x, UINT* y) {
  if (type != MDT_EFFECTIVE_DPI) return E_INVALIDARG;
  *x = *y = monitor == kOtherMonitor ? 96 : 192;
  return S_OK;
}

TEST(Win32ShellCommands, EachListedMonitorHasItsOwnScaleNotTheWindows) {
  Win32ShellApp app(ShellBuilder{}, AppConfig{});
  WindowSpec spec;
  spec.label = "ruler";
  spec.page = "ruler.html";
  spec.inner_size = LogicalSize{200, 40};
  spec.visible = false;
  auto made = app.create_window(spec);
  ASSERT_TRUE(made) << made.error();
  Win32ShellCommandWindow window(*std::static_pointer_cast<Win32ShellWindow>(*made));

  ImportHook placed("user32.dll", "MonitorFromWindow", reinterpret_cast<void*>(&window_on_other_monitor));
  ImportHook dpi("shcore.dll", "GetDpiForMonitor", reinterpret_cast<void*>(&dpi_by_monitor));
  ASSERT_TRUE(placed.installed());
  ASSERT_TRUE(dpi.installed());
  EXPECT_EQ(window.scale(), 1);
  const auto monitors = window.monitors();
  ASSERT_FALSE(monitors.empty());
  for (const auto& monitor : monitors) EXPECT_EQ(monitor.scale, 2);
}

}  // namespace
}  // namespace pictavo::shell::win32
