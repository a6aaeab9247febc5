#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "icons/icon_files.h"

namespace pictavo {
namespace {

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= std::uint32_t{b[at + i]} << (8 * i);
  return v;
}

// Reads a 16-colour bitmap with its mask back to RGBA.
RgbaImage decode_bitmap(const std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t n) {
  RgbaImage out{n, n, std::vector<std::uint8_t>(std::size_t{n} * n * 4, 0)};
  const std::size_t palette = at + 40, colours = palette + 64;
  const std::size_t colour_row = (n * 4 + 31) / 32 * 4, mask_row = (n + 31) / 32 * 4;
  const std::size_t mask = colours + colour_row * n;
  for (std::uint32_t y = 0; y < n; ++y) {
    std::size_t row = n - 1 - y;
    for (std::uint32_t x = 0; x < n; ++x) {
      std::uint8_t* p = &out.pixels[(std::size_t{y} * n + x) * 4];
      if (b[mask + row * mask_row + x / 8] & (0x80 >> (x % 8))) continue;
      std::uint8_t pair = b[colours + row * colour_row + x / 2];
      std::size_t index = x % 2 ? pair & 15 : pair >> 4;
      p[0] = b[palette + index * 4 + 2], p[1] = b[palette + index * 4 + 1], p[2] = b[palette + index * 4];
      p[3] = 255;
    }
  }
  return out;
}

TEST(IconFiles, IcoHoldsTheSevenSizesWithTheWindowIconFirst) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pictavo-icons-" + std::to_string(std::random_device()()));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  auto ico = ico_file_bytes(folder);
  ASSERT_TRUE(ico.ok()) << ico.error();
  const std::vector<std::uint8_t>& b = *ico;
  EXPECT_TRUE(std::filesystem::is_empty(folder));  // scratch files are gone
  std::filesystem::remove_all(folder);

  ASSERT_GE(b.size(), 6u + 7 * 16);
  EXPECT_EQ(le(b, 0, 2), 0u);
  EXPECT_EQ(le(b, 2, 2), 1u);
  ASSERT_EQ(le(b, 4, 2), 7u);
  const std::uint32_t sizes[] = {16, 24, 32, 48, 64, 128, 256};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(sizes[i]);
    std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    EXPECT_EQ(b[entry], sizes[i] == 256 ? 0 : sizes[i]);
    std::uint32_t size = le(b, entry + 8, 4), offset = le(b, entry + 12, 4);
    ASSERT_LE(std::size_t{offset} + size, b.size());
    if (sizes[i] <= 64) {
      EXPECT_EQ(b[entry + 2], 16);         // colours
      EXPECT_EQ(le(b, entry + 6, 2), 4u);  // bits per pixel
      EXPECT_EQ(le(b, offset + 4, 4), sizes[i]);
      EXPECT_EQ(le(b, offset + 8, 4), sizes[i] * 2);
      RgbaImage decoded = decode_bitmap(b, offset, sizes[i]);
      EXPECT_TRUE(decoded.pixels == app_icon(sizes[i]).pixels);
      if (i == 0) {
        EXPECT_TRUE(decoded.pixels == window_icon().pixels);
      }
    } else {
      EXPECT_EQ(std::memcmp(&b[offset], "\x89PNG", 4), 0);
      EXPECT_EQ(b[offset + 16 + 2], sizes[i] >> 8);  // IHDR width, big-endian
    }
  }
}

TEST(IconFiles, LargerSizesFollowTheSameDesign) {
  for (std::uint32_t size : {32u, 256u}) {
    RgbaImage icon = app_icon(size);
    auto px = [&](float u, float v) {
      auto x = static_cast<std::size_t>(u * static_cast<float>(size) / 16),
           y = static_cast<std::size_t>(v * static_cast<float>(size) / 16);
      const std::uint8_t* p = &icon.pixels[(y * size + x) * 4];
      return IconColour{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(px(0.1f, 0.1f)[3], 0) << size;         // rounded corner
    EXPECT_EQ(px(8.0f, 8.0f), kIconYellow) << size;  // centre dot
    EXPECT_EQ(px(3.5f, 3.5f), kIconRed) << size;     // corner mark
    EXPECT_EQ(px(12.5f, 12.5f), kIconRed) << size;
    EXPECT_EQ(px(8.0f, 5.8f), kIconLight) << size;  // ring
  }
}

}  // namespace
}  // namespace pictavo
