#include "os/linux/x11_image_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <utility>

#include "base/pixels.h"

namespace pictavo::os {

namespace {

bool is_bgrx(const XImage& image) {
  return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xFF0000 &&
         image.green_mask == 0x00FF00 && image.blue_mask == 0x0000FF;
}

int mask_shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1UL) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

std::uint8_t channel(unsigned long pixel, unsigned long mask, int shift) {
  unsigned long value = (pixel & mask) >> shift;
  unsigned long top = mask >> shift;
  if (top == 0) return 0;
  return static_cast<std::uint8_t>(top == 255 ? value : value * 255 / top);
}

}  // namespace

RgbaImage image_to_rgba(XImage& image, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> into) {
  if (is_bgrx(image)) {
    return bgrx_to_rgba(reinterpret_cast<const std::uint8_t*>(image.data), width, height,
                        static_cast<std::size_t>(image.bytes_per_line), std::move(into));
  }
  RgbaImage out;
  out.width = width;
  out.height = height;
  out.pixels = std::move(into);
  out.pixels.clear();
  out.pixels.reserve(static_cast<std::size_t>(width) * height * 4);
  int red_shift = mask_shift(image.red_mask);
  int green_shift = mask_shift(image.green_mask);
  int blue_shift = mask_shift(image.blue_mask);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      unsigned long pixel = XGetPixel(&image, static_cast<int>(x), static_cast<int>(y));
      out.pixels.push_back(channel(pixel, image.red_mask, red_shift));
      out.pixels.push_back(channel(pixel, image.green_mask, green_shift));
      out.pixels.push_back(channel(pixel, image.blue_mask, blue_shift));
      out.pixels.push_back(255);
    }
  }
  return out;
}

}  // namespace pictavo::os
