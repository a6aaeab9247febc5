#pragma once
// Pixel conversions between the screen copy and the encoders.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/rgba_image.h"

namespace pictavo {

// BGRX rows (stride_bytes apart, top-down) to RGBA with alpha 255, in one pass. The pixels land
// in `into` (its old contents never read) when it is already the frame's size, else in fresh memory.
RgbaImage bgrx_to_rgba(const std::uint8_t* bgrx, std::uint32_t width, std::uint32_t height, std::size_t stride_bytes,
                       std::vector<std::uint8_t> into = {});

// The rectangle at (x, y) of the given size; the caller has checked it lies inside the image.
RgbaImage crop_rgba(const RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                    std::uint32_t height);

}  // namespace pictavo
