// The PNG file holds IHDR, IDAT and IEND only, with valid CRCs and a deflate stream whose rows
// each use one of the four adaptive filters.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "encode/image_file.h"
#include "support/test_images.h"

namespace pictavo {
namespace {

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

std::vector<Chunk> read_chunks(const std::vector<std::uint8_t>& file) {
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(file.size() >= 8 && std::equal(signature, signature + 8, file.begin()));
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  while (at + 12 <= file.size()) {
    std::uint32_t size = be32(file, at);
    EXPECT_LE(at + 12 + size, file.size());
    if (at + 12 + size > file.size()) break;
    Chunk c{std::string(file.begin() + at + 4, file.begin() + at + 8),
            std::vector<std::uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + size)};
    uLong crc = crc32(0, file.data() + at + 4, 4 + size);
    EXPECT_EQ(crc, be32(file, at + 8 + size)) << c.type;
    chunks.push_back(std::move(c));
    at += 12 + size;
  }
  EXPECT_EQ(at, file.size());
  return chunks;
}

TEST(PngLayout, HoldsExactlyHeaderDataAndEnd) {
  test::TempFolder folder;
  RgbaImage image = test::screenshot_like_image(203, 77);
  auto path = folder / "layout.png";
  ASSERT_TRUE(write_png_file(image, path).ok());
  std::vector<Chunk> chunks = read_chunks(test::read_file(path));
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  EXPECT_TRUE(chunks[2].data.empty());

  const std::vector<std::uint8_t>& h = chunks[0].data;
  ASSERT_EQ(h.size(), 13u);
  EXPECT_EQ(be32(h, 0), 203u);
  EXPECT_EQ(be32(h, 4), 77u);
  EXPECT_EQ(h[8], 8);   // bit depth
  EXPECT_EQ(h[9], 6);   // RGBA
  EXPECT_EQ(h[10], 0);  // deflate
  EXPECT_EQ(h[11], 0);  // adaptive filtering
  EXPECT_EQ(h[12], 0);  // no interlace

  const std::size_t row = 203 * 4 + 1;
  std::vector<std::uint8_t> raw(row * 77 + 1);
  auto raw_size = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &raw_size, chunks[1].data.data(), static_cast<uLong>(chunks[1].data.size())), Z_OK);
  ASSERT_EQ(raw_size, row * 77);
  for (std::size_t y = 0; y < 77; ++y) {
    std::uint8_t filter = raw[y * row];
    EXPECT_TRUE(filter >= 1 && filter <= 4) << "row " << y << " filter " << int(filter);
  }
}

}  // namespace
}  // namespace pictavo
