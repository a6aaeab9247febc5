#include "support/test_images.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace pictavo::test {

RgbaImage solid_image(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      std::uint8_t a) {
  RgbaImage image{width, height, {}};
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, a});
  return image;
}

RgbaImage noise_image(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  std::uint32_t state = seed;
  for (auto& byte : image.pixels) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 23);
  }
  return image;
}

RgbaImage screenshot_like_image(std::uint32_t width, std::uint32_t height) {
  RgbaImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  std::uint32_t state = 7;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
      std::uint8_t r = 240, g = 242, b = 245, a = 255;
      if (y < height / 8) {
        r = 30, g = 34, b = 42;  // title bar
      } else if (x < width / 5) {
        auto shade = static_cast<std::uint8_t>(y * 255 / height);
        r = shade, g = static_cast<std::uint8_t>(shade / 2), b = 200;  // gradient side panel
      } else if (x > width * 3 / 5 && y > height / 2) {
        state = state * 1664525u + 1013904223u;  // photo-like patch
        r = static_cast<std::uint8_t>(120 + (state >> 28)), g = static_cast<std::uint8_t>(state >> 24),
        b = static_cast<std::uint8_t>(x + y);
      } else if ((y % 12 < 8) && ((x * 7 + y * 3) % 11 < 2)) {
        r = g = b = 20;  // text-like strokes
      }
      if ((x + y) % 97 == 0) a = static_cast<std::uint8_t>(x % 256);  // translucent and clear pixels
      p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
  }
  return image;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TempFolder::TempFolder() {
  // A name no one holds yet, created by us (create_directory is false for a taken name).
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = std::filesystem::temp_directory_path() / ("pictavo-encode-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) return;
  }
  throw std::runtime_error("no fresh temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace pictavo::test
