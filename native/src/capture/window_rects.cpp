/*
 * Clips each listed window to a monitor and turns it into monitor-relative coordinates for the
 * overlay.
 */
#include "capture/window_rects.h"

#include <algorithm>
#include <cstdint>

namespace pictavo {

namespace {
constexpr std::int64_t kMinimumSide = 40;
}

std::vector<WindowRect> clip_window_rects(const std::vector<os::ListedWindow>& windows, const os::ScreenRect& monitor) {
  std::vector<WindowRect> out;
  for (const auto& window : windows) {
    // 64-bit so that far-off coordinates cannot wrap into a plausible size.
    std::int64_t left = std::max<std::int64_t>(window.rect.left, monitor.left);
    // Width is the overlap of the window's and the monitor's horizontal spans: a window spanning
    // 100..500 on a monitor spanning 0..1920 gives left 100 and width 400, while a window ending
    // left of the monitor gives a negative width and is skipped.
    std::int64_t width = std::min<std::int64_t>(window.rect.right, monitor.right) - left;
    if (width < kMinimumSide) continue;
    std::int64_t top = std::max<std::int64_t>(window.rect.top, monitor.top);
    std::int64_t height = std::min<std::int64_t>(window.rect.bottom, monitor.bottom) - top;
    if (height < kMinimumSide) continue;
    // The casts cannot wrap, since left and top are at least the monitor's corner and both sides
    // are at least 40.
    out.push_back(WindowRect{static_cast<std::uint32_t>(left - monitor.left),
                             static_cast<std::uint32_t>(top - monitor.top), static_cast<std::uint32_t>(width),
                             static_cast<std::uint32_t>(height), window.title});
  }
  return out;
}

}  // namespace pictavo
