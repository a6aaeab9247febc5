#pragma once
#include <cstdint>

namespace pictavo::shell {

struct LogicalSize {
  double width = 0;
  double height = 0;
};
struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
// A monitor's full bounds in physical pixels and its scale factor.
struct MonitorInfo {
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1.0;
};

}  // namespace pictavo::shell
