// The server's images in RGBA, whatever its visual: channels of any width stretch to 0..255, and
// a row's padding never shows.
#include "os/linux/x11_image_pixels.h"

// Before Xlib, whose None and Bool macros would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace pictavo::os {
namespace {

struct Case {
  const char* name;
  int depth;
  int bits_per_pixel;
  unsigned long red, green, blue;
  std::vector<std::uint8_t> row;  // two pixels and the row's padding, in the server's bytes
  std::vector<std::uint8_t> rgba;
};

TEST(X11ImagePixels, EveryVisualBecomesOpaqueRgba) {
  const Case visuals[] = {
      {"32-bit BGRX, padded row",
       24,
       32,
       0xFF0000,
       0x00FF00,
       0x0000FF,
       {0x30, 0x20, 0x10, 0x00, 0xFF, 0x80, 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE},
       {0x10, 0x20, 0x30, 255, 0x00, 0x80, 0xFF, 255}},
      // Red at its top, green at half: 5 and 6 bits wide.
      {"16-bit 565",
       16,
       16,
       0xF800,
       0x07E0,
       0x001F,
       {0x00, 0xF8, 0x00, 0x04, 0xEE, 0xEE},
       {255, 0, 0, 255, 0, 32 * 255 / 63, 0, 255}},
      // The channels in the other order: red at the bottom.
      {"32-bit RGBX",
       24,
       32,
       0x0000FF,
       0x00FF00,
       0xFF0000,
       {0x10, 0x20, 0x30, 0x00, 0xFF, 0x00, 0x01, 0x00},
       {0x10, 0x20, 0x30, 255, 0xFF, 0x00, 0x01, 255}},
  };
  for (const Case& v : visuals) {
    std::vector<std::uint8_t> bytes = v.row;
    XImage image{};
    image.width = 2;
    image.height = 1;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(bytes.data());
    image.byte_order = LSBFirst;
    image.bitmap_unit = v.bits_per_pixel;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = v.bits_per_pixel;
    image.depth = v.depth;
    image.bytes_per_line = static_cast<int>(bytes.size());
    image.bits_per_pixel = v.bits_per_pixel;
    image.red_mask = v.red;
    image.green_mask = v.green;
    image.blue_mask = v.blue;
    ASSERT_NE(XInitImage(&image), 0) << v.name;
    RgbaImage out = image_to_rgba(image, 2, 1, {});
    EXPECT_EQ(out.width, 2u) << v.name;
    EXPECT_EQ(out.height, 1u) << v.name;
    EXPECT_EQ(out.pixels, v.rgba) << v.name;
  }
}

}  // namespace
}  // namespace pictavo::os
