#pragma once
// Writes 8-bit RGBA pixels to a file in one of the three capture formats. The format is chosen
// by the caller, never by the file's extension.
#include <filesystem>

#include "base/result.h"
#include "base/rgba_image.h"

namespace pictavo {

enum class ImageFormat { png, webp, bmp };

Status write_image_file(const RgbaImage& image, const std::filesystem::path& path, ImageFormat format);

Status write_png_file(const RgbaImage& image, const std::filesystem::path& path);
Status write_webp_file(const RgbaImage& image, const std::filesystem::path& path);
Status write_bmp_file(const RgbaImage& image, const std::filesystem::path& path);

}  // namespace pictavo
