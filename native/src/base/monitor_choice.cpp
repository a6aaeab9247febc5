#include "base/monitor_choice.h"

#include <algorithm>

namespace pictavo {

namespace {

std::int64_t squared_distance(std::int64_t x, std::int64_t y, const PixelRect& rect) {
  auto axis = [](std::int64_t value, std::int64_t low, std::int64_t high) -> std::int64_t {
    if (value < low) return low - value;
    if (value >= high) return value - high + 1;
    return 0;
  };
  std::int64_t dx = axis(x, rect.left, rect.right);
  std::int64_t dy = axis(y, rect.top, rect.bottom);
  return dx * dx + dy * dy;
}

std::optional<PixelRect> nearest(const std::vector<PixelRect>& monitors, std::int64_t x, std::int64_t y) {
  if (monitors.empty()) return std::nullopt;
  return *std::min_element(monitors.begin(), monitors.end(), [&](const PixelRect& a, const PixelRect& b) {
    return squared_distance(x, y, a) < squared_distance(x, y, b);
  });
}

std::int64_t overlap(const PixelRect& a, const PixelRect& b) {
  std::int64_t width = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
  std::int64_t height = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

std::optional<PixelRect> monitor_nearest_point(const std::vector<PixelRect>& monitors, std::int32_t x, std::int32_t y) {
  return nearest(monitors, x, y);
}

std::optional<PixelRect> monitor_of_area(const std::vector<PixelRect>& monitors, const PixelRect& area) {
  const PixelRect* best = nullptr;
  std::int64_t best_overlap = 0;
  for (const PixelRect& monitor : monitors) {
    if (std::int64_t shared = overlap(area, monitor); shared > best_overlap) {
      best = &monitor;
      best_overlap = shared;
    }
  }
  if (best != nullptr) return *best;
  return nearest(monitors, (std::int64_t{area.left} + area.right) / 2, (std::int64_t{area.top} + area.bottom) / 2);
}

PixelRect centred_on(const PixelRect& monitor, std::int32_t width, std::int32_t height) {
  auto start = [](std::int32_t low, std::int32_t high, std::int32_t length) {
    std::int64_t free = std::int64_t{high} - low - length;
    return static_cast<std::int32_t>(low + (free > 0 ? free / 2 : 0));
  };
  std::int32_t left = start(monitor.left, monitor.right, width);
  std::int32_t top = start(monitor.top, monitor.bottom, height);
  return {left, top, left + width, top + height};
}

}  // namespace pictavo
