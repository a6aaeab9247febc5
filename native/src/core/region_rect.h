#pragma once
#include <cstdint>

namespace pictavo {

// A rectangle sent by the overlay page, in pixels of the captured image.
struct RegionRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace pictavo
