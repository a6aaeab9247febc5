// Pieces compressed on their own and joined still make one zlib stream of the same bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include "encode/png_deflate.h"
#include "support/test_images.h"

namespace pictavo {
namespace {

TEST(PngDeflate, JoinedPiecesInflateToTheInput) {
  std::vector<std::pair<const char*, std::vector<std::uint8_t>>> inputs = {
      {"screenshot", test::screenshot_like_image(700, 400).pixels},
      {"noise", test::noise_image(300, 300, 4).pixels},  // stored blocks
      {"zeros", std::vector<std::uint8_t>(1 << 20, 0)},
      {"tiny", {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& [name, data] : inputs) {
    for (std::size_t pieces : {1, 2, 3, 4}) {
      for (int level : {1, 2, 6}) {
        SCOPED_TRACE(std::string(name) + " pieces " + std::to_string(pieces) + " level " + std::to_string(level));
        auto stream = png::zlib_compress(data.data(), data.size(), level, pieces);
        ASSERT_TRUE(stream.ok()) << stream.error();
        std::vector<std::uint8_t> back(data.size() + 16);
        auto size = static_cast<uLongf>(back.size());
        ASSERT_EQ(uncompress(back.data(), &size, stream->buffer.data(), static_cast<uLong>(stream->size)), Z_OK);
        back.resize(size);
        EXPECT_TRUE(back == data);
      }
    }
  }
}

}  // namespace
}  // namespace pictavo
