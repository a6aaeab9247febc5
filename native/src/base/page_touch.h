#pragma once
// Makes memory present before it is needed: the first write to each page of a fresh mapping
// costs a fault, which a prepared buffer pays now rather than in the middle of a capture.
#include <cstddef>
#include <cstdint>

namespace pictavo {

// Writes a zero into every page of the range (4 KiB apart, so no page of any size is missed).
inline void touch_pages(std::uint8_t* data, std::size_t bytes) {
  constexpr std::size_t kStep = 4096;
  volatile std::uint8_t* bytes_at = data;
  for (std::size_t offset = 0; offset < bytes; offset += kStep) bytes_at[offset] = 0;
}

}  // namespace pictavo
