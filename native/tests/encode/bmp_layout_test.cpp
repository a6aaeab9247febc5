// The BMP file is the 14-byte file header, the 108-byte V4 header and BGRA rows bottom-up.
#include <gtest/gtest.h>

#include "encode/image_file.h"
#include "support/test_images.h"

namespace pictavo {
namespace {

TEST(BmpLayout, HeaderAndPixelBytesAreExact) {
  // 3 x 2: top row red, green, blue; bottom row translucent grey, white, clear black.
  // clang-format off
  RgbaImage image{3, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                         128, 128, 128, 100, 255, 255, 255, 255, 0, 0, 0, 0}};
  test::TempFolder folder;
  auto path = folder / "exact.bmp";
  ASSERT_TRUE(write_bmp_file(image, path).ok());

  const std::vector<std::uint8_t> expected = {
      'B', 'M', 146, 0, 0, 0,  // file size 122 + 24
      0, 0, 0, 0,              // reserved
      122, 0, 0, 0,            // pixel offset
      108, 0, 0, 0,            // V4 header size
      3, 0, 0, 0,              // width
      2, 0, 0, 0,              // height, positive: bottom-up
      1, 0, 32, 0,             // planes, bits per pixel
      3, 0, 0, 0,              // BI_BITFIELDS
      24, 0, 0, 0,             // image size
      0, 0, 0, 0, 0, 0, 0, 0,  // resolution
      0, 0, 0, 0, 0, 0, 0, 0,  // palette colours, important colours
      0, 0, 0xFF, 0,           // red mask
      0, 0xFF, 0, 0,           // green mask
      0xFF, 0, 0, 0,           // blue mask
      0, 0, 0, 0xFF,           // alpha mask
      'B', 'G', 'R', 's',      // LCS_sRGB
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // end points (36 bytes)
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // gamma red, green, blue
      // bottom row first, blue green red alpha
      128, 128, 128, 100, 255, 255, 255, 255, 0, 0, 0, 0,
      0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255,
      // clang-format on
  };
  EXPECT_EQ(test::read_file(path), expected);
}

}  // namespace
}  // namespace pictavo
