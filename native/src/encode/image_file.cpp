#include "encode/image_file.h"

namespace pictavo {

Status write_image_file(const RgbaImage& image, const std::filesystem::path& path, ImageFormat format) {
  switch (format) {
    case ImageFormat::png: return write_png_file(image, path);
    case ImageFormat::webp: return write_webp_file(image, path);
    case ImageFormat::bmp: return write_bmp_file(image, path);
  }
  return make_error("Choose PNG, WebP or BMP");
}

}  // namespace pictavo
