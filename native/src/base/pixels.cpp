#include "base/pixels.h"

#include <utility>

#include "base/swizzle.h"

namespace pictavo {

RgbaImage bgrx_to_rgba(const std::uint8_t* bgrx, std::uint32_t width, std::uint32_t height, std::size_t stride_bytes,
                       std::vector<std::uint8_t> into) {
  const std::size_t row_bytes = std::size_t{width} * 4;
  if (into.size() == row_bytes * height) {
    // Memory already written once: its pages are in place, so the rows go straight into it.
    RgbaImage image{width, height, std::move(into)};
    for (std::uint32_t y = 0; y < height; ++y) {
      swizzle_bgrx_to_rgba(bgrx + y * stride_bytes, image.pixels.data() + y * row_bytes, width);
    }
    return image;
  }
  RgbaImage image{width, height, {}};
  image.pixels.reserve(row_bytes * height);
  // Converting through a small buffer that stays in the first-level cache lets the output grow
  // by appending, so its bytes are written once instead of being zeroed first.
  constexpr std::size_t kChunkPixels = 1024;
  alignas(64) std::uint8_t chunk[kChunkPixels * 4];
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = bgrx + y * stride_bytes;
    for (std::size_t x = 0; x < width; x += kChunkPixels) {
      std::size_t count = width - x < kChunkPixels ? width - x : kChunkPixels;
      swizzle_bgrx_to_rgba(row + x * 4, chunk, count);
      image.pixels.insert(image.pixels.end(), chunk, chunk + count * 4);
    }
  }
  return image;
}

RgbaImage crop_rgba(const RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                    std::uint32_t height) {
  RgbaImage out{width, height, {}};
  const std::size_t row_bytes = std::size_t{width} * 4;
  const std::size_t source_stride = std::size_t{image.width} * 4;
  out.pixels.reserve(row_bytes * height);
  const std::uint8_t* first = image.pixels.data() + std::size_t{y} * source_stride + std::size_t{x} * 4;
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint8_t* from = first + row * source_stride;
    out.pixels.insert(out.pixels.end(), from, from + row_bytes);
  }
  return out;
}

}  // namespace pictavo
