#pragma once
// Which monitor of a list a point or a window belongs to. The capture (the pointer's monitor)
// and the shell's monitor query (a window's) choose by these rules from the same list, so the
// windows placed by either agree on every screen.
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

// Edges in physical pixels of the virtual screen; right and bottom lie one past the last pixel.
struct PixelRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  bool operator==(const PixelRect&) const = default;
};

// The monitor that holds the point, else the one nearest to it; the first of equals. Nothing
// only for an empty list.
std::optional<PixelRect> monitor_nearest_point(const std::vector<PixelRect>& monitors, std::int32_t x, std::int32_t y);

// A window's monitor: the one it overlaps most (the first of equals), else, lying off every
// monitor, the one nearest its centre. Nothing only for an empty list.
std::optional<PixelRect> monitor_of_area(const std::vector<PixelRect>& monitors, const PixelRect& area);

// An area of `width` x `height` centred on `monitor`; on an axis where it does not fit, it
// starts at the monitor's edge, so that its top-left part stays on the monitor.
PixelRect centred_on(const PixelRect& monitor, std::int32_t width, std::int32_t height);

}  // namespace pictavo
