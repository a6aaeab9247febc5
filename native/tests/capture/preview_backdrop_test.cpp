#include <gtest/gtest.h>

#include <cstddef>

#include "capture/preview_backdrop.h"

namespace pictavo::testing {
namespace {

RgbaImage flat(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
  return RgbaImage{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, value)};
}

const std::uint8_t* pixel(const RgbaImage& image, std::int32_t x, std::int32_t y) {
  return &image.pixels[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4];
}

TEST(FittedPicture, LandsWhereThePageDrawsIt) {
  struct Case {
    std::uint32_t width, height;
    double scale;
    PictureRect rect;
  };
  const Case cases[] = {
      // Read from the real page in its new window: 37.70 x 224.80, 729.59 x 410.39 page pixels.
      {1920, 1080, 1.0, {38, 225, 729, 410}},
      // Small images stay at 100 %, centred.
      {2, 2, 1.0, {402, 429, 2, 2}},
      // At scale 2, 100 % is one image pixel per physical pixel.
      {1000, 400, 2.0, {305, 660, 1000, 400}},
  };
  for (const Case& c : cases) {
    PictureRect rect = fitted_picture(c.width, c.height, c.scale);
    EXPECT_EQ(rect.left, c.rect.left) << c.width;
    EXPECT_EQ(rect.top, c.rect.top) << c.width;
    EXPECT_EQ(rect.width, c.rect.width) << c.width;
    EXPECT_EQ(rect.height, c.rect.height) << c.width;
  }
}

TEST(PreviewBackdrop, ShrinksThePictureIntoItsPlaceByAveraging) {
  // At the smallest zoom each window pixel covers ten image pixels a row, half 0 and half 200.
  RgbaImage image = flat(7350, 10, 0);
  for (std::size_t at = 0; at < image.pixels.size(); at += 8) image.pixels[at] = 200;
  RgbaImage backdrop = preview_backdrop(image, 1.0);
  ASSERT_EQ(backdrop.width, 1120U);
  ASSERT_EQ(backdrop.height, 760U);
  PictureRect rect = fitted_picture(7350, 10, 1.0);
  ASSERT_EQ(rect.width, 735);
  ASSERT_EQ(rect.height, 1);
  for (std::int32_t x = rect.left; x < rect.left + rect.width; ++x) {
    ASSERT_EQ(pixel(backdrop, x, rect.top)[0], 100) << x;
    ASSERT_EQ(pixel(backdrop, x, rect.top)[1], 0) << x;
  }
  // Around it, the stage.
  EXPECT_EQ(pixel(backdrop, rect.left - 1, rect.top)[0], 0x19);
  EXPECT_EQ(pixel(backdrop, rect.left + rect.width, rect.top)[2], 0x1d);
}

TEST(PreviewBackdrop, APictureTooLargeForTheWindowIsLeftToThePage) {
  RgbaImage backdrop = preview_backdrop(flat(20000, 100, 255), 1.0);
  for (std::size_t at = 0; at < backdrop.pixels.size(); at += 4) ASSERT_EQ(backdrop.pixels[at], 0x19) << at;
}

}  // namespace
}  // namespace pictavo::testing
