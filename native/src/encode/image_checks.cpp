#include "encode/image_checks.h"

#include <cstdint>
#include <limits>

namespace pictavo {

Status check_encodable(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0) return make_error("The image has no pixels");
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (pixels > std::numeric_limits<std::size_t>::max() / 4 || image.pixels.size() != pixels * 4)
    return make_error("The image buffer does not match its size");
  return {};
}

}  // namespace pictavo
