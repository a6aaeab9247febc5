#include "capture/pointer_monitor.h"

#include <utility>

namespace pictavo {

Result<os::ScreenRect> monitor_under_pointer(os::Screen& screen) {
  auto pointer = screen.pointer_position();
  if (!pointer) return std::move(pointer).take_error();
  auto monitor = screen.monitor_at(*pointer);
  if (!monitor) return std::move(monitor).take_error();
  std::int64_t width = std::int64_t{monitor->right} - monitor->left;
  std::int64_t height = std::int64_t{monitor->bottom} - monitor->top;
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) {
    return make_error("The display has invalid dimensions");
  }
  return *monitor;
}

}  // namespace pictavo
