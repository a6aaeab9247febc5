#include "ruler/panel_position.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo {

namespace {

using Limits = std::numeric_limits<std::int32_t>;

// Sums in 64 bits, then saturates, so a ruler near the end of the range cannot wrap.
std::int32_t saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
}

std::int32_t clamp_axis(std::int32_t wanted, std::int32_t start, std::uint32_t extent, std::int32_t panel) {
  std::int32_t last = saturate(std::max<std::int64_t>(start, std::int64_t{start} + extent - panel));
  if (wanted < start) return start;
  return std::min(wanted, last);
}

}  // namespace

std::int32_t round_to_i32(double value) {
  if (std::isnan(value)) return 0;
  double rounded = std::round(value);  // half away from zero
  if (rounded <= static_cast<double>(Limits::min())) return Limits::min();
  if (rounded >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<std::int32_t>(rounded);
}

shell::PhysicalPosition panel_position(double x, double y, shell::PhysicalPosition ruler, double scale,
                                       const std::optional<shell::MonitorInfo>& monitor,
                                       std::optional<shell::PhysicalSize> panel_outer) {
  shell::PhysicalPosition corner{saturate(std::int64_t{ruler.x} + round_to_i32(x * scale) + kPanelOffset),
                                 saturate(std::int64_t{ruler.y} + round_to_i32(y * scale) + kPanelOffset)};
  if (!monitor) return corner;
  std::int32_t width = panel_outer ? saturate(panel_outer->width) : round_to_i32(kPanelWidth * scale);
  std::int32_t height = panel_outer ? saturate(panel_outer->height) : round_to_i32(kPanelHeight * scale);
  return {clamp_axis(corner.x, monitor->position.x, monitor->size.width, width),
          clamp_axis(corner.y, monitor->position.y, monitor->size.height, height)};
}

}  // namespace pictavo
