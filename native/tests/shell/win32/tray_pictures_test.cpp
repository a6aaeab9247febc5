#include "shell/win32/tray_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pictavo::shell::win32 {
using pictavo::windows::UniqueBitmap;

namespace {

// Four pixels: opaque, half, clear and a quarter alpha, each with distinct channels.
RgbaImage sample() { return RgbaImage{2, 2, {255, 0, 0, 255, 0, 255, 0, 128, 10, 20, 30, 0, 200, 100, 50, 64}}; }

// The bitmap's pixels as top-down BGRA rows, read back through GDI.
std::vector<std::uint8_t> read_bgra(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(width) * height * 4);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(rows, height);
  return bits;
}

TEST(TrayPictures, MenuBitmapIsTopDownBgraWithPremultipliedAlpha) {
  auto bitmap = premultiplied_bitmap(sample());
  ASSERT_TRUE(bitmap) << bitmap.error();
  BITMAP shape{};
  ASSERT_NE(GetObjectW(bitmap->get(), sizeof shape, &shape), 0);
  EXPECT_EQ(shape.bmBitsPixel, 32);
  EXPECT_EQ(shape.bmWidth, 2);
  EXPECT_EQ(shape.bmHeight, 2);
  const std::vector<std::uint8_t> expected = {
      0,  0,   255, 255,  // red, opaque
      0,  128, 0,   128,  // green at half: 255 * 128 / 255
      0,  0,   0,   0,    // clear: nothing of its colour stays
      13, 25,  50,  64,   // (50, 100, 200) * 64 / 255, rounded
  };
  EXPECT_EQ(read_bgra(bitmap->get(), 2, 2), expected);
}

TEST(TrayPictures, IconKeepsStraightAlphaAndMasksTheClearPixels) {
  auto icon = icon_from_picture(sample());
  ASSERT_TRUE(icon) << icon.error();
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon->get(), &info));
  UniqueBitmap colour(info.hbmColor);
  UniqueBitmap mask(info.hbmMask);
  EXPECT_TRUE(info.fIcon);
  const std::vector<std::uint8_t> expected = {0, 0, 255, 255, 0, 255, 0, 128, 30, 20, 10, 0, 50, 100, 200, 64};
  EXPECT_EQ(read_bgra(colour.get(), 2, 2), expected);
  // Read as 32 bits, the mask is white where the picture is clear and black elsewhere.
  const auto mask_pixels = read_bgra(mask.get(), 2, 2);
  for (std::size_t pixel = 0; pixel < 4; ++pixel) {
    EXPECT_EQ(mask_pixels[pixel * 4], pixel == 2 ? 255 : 0) << "pixel " << pixel;
  }
}

TEST(TrayPictures, PicturesThatDoNotFillTheirSizeAreRefused) {
  const std::vector<RgbaImage> bad = {
      RgbaImage{},
      RgbaImage{0, 16, {}},
      RgbaImage{16, 16, std::vector<std::uint8_t>(16 * 16 * 4 - 1)},
      RgbaImage{16, 16, std::vector<std::uint8_t>(16 * 16 * 4 + 4)},
  };
  for (const auto& picture : bad) {
    EXPECT_FALSE(whole_picture(picture));
    EXPECT_FALSE(premultiplied_bitmap(picture));
    EXPECT_FALSE(icon_from_picture(picture));
  }
  EXPECT_TRUE(whole_picture(RgbaImage{32, 32, std::vector<std::uint8_t>(32 * 32 * 4)}));
}

}  // namespace
}  // namespace pictavo::shell::win32
