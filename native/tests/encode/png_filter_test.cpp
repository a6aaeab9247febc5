// The vectorised and the scalar filter paths give the same bytes, and the choice per row is
// the smallest signed-magnitude sum.
#include <gtest/gtest.h>

#include "encode/png_filter.h"
#include "support/test_images.h"

namespace pictavo {
namespace {

std::vector<std::uint8_t> filtered(const RgbaImage& image, png::FilterPath path) {
  std::vector<std::uint8_t> out((std::size_t{image.width} * 4 + 1) * image.height, 0xEE);
  png::filter_image(image.pixels.data(), image.width, image.height, out.data(), path);
  return out;
}

TEST(PngFilter, VectorAndScalarPathsGiveIdenticalBytes) {
  std::vector<RgbaImage> images;
  for (std::uint32_t width = 1; width <= 19; ++width) images.push_back(test::noise_image(width, 6, width));
  images.push_back(test::screenshot_like_image(517, 300));
  images.push_back(test::noise_image(1024, 4, 77));
  images.push_back(test::solid_image(33, 3, 255, 255, 255, 255));
  // Values on both sides of 128, where a signed reading differs from an unsigned one.
  RgbaImage edges{17, 5, {}};
  for (std::size_t i = 0; i < 17 * 5 * 4; ++i)
    edges.pixels.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 127 + i % 5 : 255 - i % 4));
  images.push_back(edges);
  for (const RgbaImage& image : images) {
    SCOPED_TRACE(std::to_string(image.width) + "x" + std::to_string(image.height));
    EXPECT_TRUE(filtered(image, png::FilterPath::scalar) == filtered(image, png::FilterPath::simd));
  }
}

TEST(PngFilter, EachRowTakesTheFilterWithTheSmallestSum) {
  struct Case {
    const char* name;
    RgbaImage image;
    std::vector<std::uint8_t> filters;  // expected type of each row
  };
  // A ramp along each row: Sub leaves 4s; rows equal to the one above: Up leaves 0s.
  RgbaImage ramp{20, 3, {}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 20 * 4; ++x) ramp.pixels.push_back(static_cast<std::uint8_t>(x));
  // Flat rows, each one brighter: Up leaves 32 ones, Paeth takes the pixel above for the first
  // pixel and the one to the left after it, leaving 4 ones.
  RgbaImage column{8, 3, {}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8 * 4; ++x) column.pixels.push_back(static_cast<std::uint8_t>(100 + y));
  std::vector<Case> cases = {
      {"ramp", ramp, {1, 2, 2}},
      {"all zero ties go to Sub", test::solid_image(5, 2, 0, 0, 0, 0), {1, 1}},
      {"rows one brighter each", column, {1, 4, 4}},
  };
  for (const Case& c : cases) {
    for (auto path : {png::FilterPath::scalar, png::FilterPath::simd}) {
      SCOPED_TRACE(c.name);
      std::vector<std::uint8_t> out = filtered(c.image, path);
      std::size_t row = std::size_t{c.image.width} * 4 + 1;
      for (std::size_t y = 0; y < c.filters.size(); ++y) EXPECT_EQ(out[y * row], c.filters[y]) << "row " << y;
    }
  }
}

}  // namespace
}  // namespace pictavo
