// Every encoder's file decodes to exactly the pixels it was given.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "decoders.h"
#include "encode/image_file.h"
#include "support/test_images.h"

namespace pictavo {
namespace {

struct Sample {
  std::string name;
  RgbaImage image;
};

std::vector<Sample> samples() {
  return {
      {"one_pixel", test::solid_image(1, 1, 10, 200, 30, 255)},
      {"two_by_two", test::noise_image(2, 2, 1)},
      {"odd_width", test::noise_image(3, 7, 2)},
      {"odd_width_past_a_vector", test::noise_image(21, 5, 3)},
      {"one_column", test::noise_image(1, 9, 4)},
      {"one_row", test::noise_image(37, 1, 5)},
      // Colours under alpha 0 must survive too.
      {"fully_transparent", test::solid_image(9, 4, 120, 50, 250, 0)},
      {"noise", test::noise_image(61, 29, 6)},
      {"screenshot_like", test::screenshot_like_image(301, 187)},
      // Large enough for the image data to be compressed in several pieces.
      {"screenshot_like_large", test::screenshot_like_image(1500, 1100)},
  };
}

using Decoder = std::function<std::optional<RgbaImage>(const std::vector<std::uint8_t>&)>;
struct FormatCase {
  ImageFormat format;
  const char* name;
  Decoder decode;
};

TEST(ImageFileRoundTrip, EveryFormatDecodesToTheSamePixels) {
  const FormatCase formats[] = {
      {ImageFormat::png, "png", test::decode_png},
      {ImageFormat::webp, "webp", test::decode_webp},
      {ImageFormat::bmp, "bmp", test::decode_bmp},
  };
  test::TempFolder folder;
  for (const FormatCase& f : formats) {
    for (const Sample& s : samples()) {
      SCOPED_TRACE(std::string(f.name) + " " + s.name);
      // The extension says nothing: the format argument decides.
      auto path = folder / (s.name + ".img");
      Status written = write_image_file(s.image, path, f.format);
      ASSERT_TRUE(written.ok()) << written.error();
      std::optional<RgbaImage> decoded = f.decode(test::read_file(path));
      ASSERT_TRUE(decoded.has_value());
      EXPECT_EQ(decoded->width, s.image.width);
      EXPECT_EQ(decoded->height, s.image.height);
      EXPECT_TRUE(decoded->pixels == s.image.pixels);
    }
  }
}

TEST(ImageFileRoundTrip, FormatIsChosenByArgumentNotExtension) {
  test::TempFolder folder;
  RgbaImage image = test::noise_image(5, 5, 9);
  auto png_named = folder / "picture.png";
  ASSERT_TRUE(write_image_file(image, png_named, ImageFormat::webp).ok());
  auto bytes = test::read_file(png_named);
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WEBPVP8L");

  auto webp_named = folder / "picture.webp";
  ASSERT_TRUE(write_image_file(image, webp_named, ImageFormat::bmp).ok());
  EXPECT_EQ(test::read_file(webp_named)[0], 'B');
}

TEST(ImageFileRoundTrip, ExistingFileIsTruncated) {
  test::TempFolder folder;
  auto path = folder / "again.bmp";
  ASSERT_TRUE(write_bmp_file(test::noise_image(40, 40, 1), path).ok());
  RgbaImage small = test::noise_image(2, 2, 2);
  ASSERT_TRUE(write_bmp_file(small, path).ok());
  auto decoded = test::decode_bmp(test::read_file(path));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(decoded->pixels == small.pixels);
}

}  // namespace
}  // namespace pictavo
