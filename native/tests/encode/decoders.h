#pragma once
// Reads the written files back with the reference decoders (libpng, libwebp) and, for BMP,
// by the header's own fields.
#include <png.h>
#include <webp/decode.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "base/rgba_image.h"

namespace pictavo::test {

inline std::optional<RgbaImage> decode_png(const std::vector<std::uint8_t>& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return std::nullopt;
  return out;
}

inline std::optional<RgbaImage> decode_webp(const std::vector<std::uint8_t>& file) {
  int width = 0, height = 0;
  std::uint8_t* rgba = WebPDecodeRGBA(file.data(), file.size(), &width, &height);
  if (rgba == nullptr) return std::nullopt;
  RgbaImage out{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                std::vector<std::uint8_t>(rgba, rgba + std::size_t(width) * height * 4)};
  WebPFree(rgba);
  return out;
}

inline std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

inline std::optional<RgbaImage> decode_bmp(const std::vector<std::uint8_t>& file) {
  if (file.size() < 122 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  std::uint32_t offset = le32(file, 10), width = le32(file, 18), height = le32(file, 22);
  std::size_t row = std::size_t{width} * 4;
  if (file.size() != offset + row * height) return std::nullopt;
  RgbaImage out{width, height, std::vector<std::uint8_t>(row * height)};
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* src = &file[offset + (height - 1 - y) * row];  // stored bottom-up
    std::uint8_t* dst = &out.pixels[y * row];
    for (std::uint32_t x = 0; x < width; ++x) {
      dst[x * 4 + 0] = src[x * 4 + 2];
      dst[x * 4 + 1] = src[x * 4 + 1];
      dst[x * 4 + 2] = src[x * 4 + 0];
      dst[x * 4 + 3] = src[x * 4 + 3];
    }
  }
  return out;
}

}  // namespace pictavo::test
