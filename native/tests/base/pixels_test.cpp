#include <gtest/gtest.h>

#include "base/pixels.h"
#include "support/test_images.h"

namespace pictavo {
namespace {

// Where the pixels go: fresh memory, an earlier frame's memory of the same size (its old pixels
// must not show through), or memory of another size, which cannot be used.
enum class Into { fresh, same_size, other_size };

TEST(BgrxToRgba, SwapsToRgbaWithOpaqueAlphaAndSkipsRowPadding) {
  // Widths below, at and past the vector and chunk sizes, with padded rows.
  for (Into into : {Into::fresh, Into::same_size, Into::other_size}) {
    for (std::uint32_t width : {1u, 7u, 8u, 9u, 1023u, 1025u}) {
      const std::uint32_t height = 3;
      const std::size_t stride = std::size_t{width} * 4 + 12;
      std::vector<std::uint8_t> bgrx(stride * height);
      for (std::size_t i = 0; i < bgrx.size(); ++i) bgrx[i] = static_cast<std::uint8_t>(i * 31 + 7);
      std::vector<std::uint8_t> memory;
      if (into != Into::fresh) {
        memory.assign(std::size_t{width} * height * 4 + (into == Into::other_size ? 4 : 0), 0x5a);
      }
      const std::uint8_t* earlier = memory.data();
      RgbaImage image = bgrx_to_rgba(bgrx.data(), width, height, stride, std::move(memory));
      if (into == Into::same_size) {
        EXPECT_EQ(image.pixels.data(), earlier);
      }
      ASSERT_EQ(image.width, width);
      ASSERT_EQ(image.height, height);
      ASSERT_EQ(image.pixels.size(), std::size_t{width} * height * 4);
      for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
          const std::uint8_t* in = &bgrx[y * stride + x * 4];
          const std::uint8_t* out = &image.pixels[(std::size_t{y} * width + x) * 4];
          ASSERT_EQ(out[0], in[2]) << static_cast<int>(into) << " " << width << " " << x << "," << y;
          ASSERT_EQ(out[1], in[1]);
          ASSERT_EQ(out[2], in[0]);
          ASSERT_EQ(out[3], 255);
        }
      }
    }
  }
}

TEST(CropRgba, CopiesTheBlockUnchangedRowsTopDown) {
  RgbaImage source = test::noise_image(10, 8, 5);
  struct Rect {
    std::uint32_t x, y, width, height;
  };
  for (Rect r : {Rect{0, 0, 10, 8}, Rect{3, 2, 4, 5}, Rect{8, 6, 2, 2}, Rect{9, 0, 1, 8}}) {
    RgbaImage crop = crop_rgba(source, r.x, r.y, r.width, r.height);
    ASSERT_EQ(crop.width, r.width);
    ASSERT_EQ(crop.height, r.height);
    std::vector<std::uint8_t> expected;
    for (std::uint32_t y = r.y; y < r.y + r.height; ++y) {
      auto from = source.pixels.begin() + (std::size_t{y} * source.width + r.x) * 4;
      expected.insert(expected.end(), from, from + r.width * 4);
    }
    EXPECT_TRUE(crop.pixels == expected) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

}  // namespace
}  // namespace pictavo
