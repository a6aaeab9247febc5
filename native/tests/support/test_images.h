#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/rgba_image.h"

namespace pictavo::test {

RgbaImage solid_image(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      std::uint8_t a);
RgbaImage noise_image(std::uint32_t width, std::uint32_t height, std::uint32_t seed);
// Panels, a gradient, thin strokes and a noisy patch, with a few translucent pixels.
RgbaImage screenshot_like_image(std::uint32_t width, std::uint32_t height);

std::vector<std::uint8_t> read_file(const std::filesystem::path& path);

// A fresh folder for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace pictavo::test
