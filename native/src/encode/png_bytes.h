#pragma once
// A PNG image in memory, for small pictures handed to other programs (the tray menu's icons).
#include <cstdint>
#include <vector>

#include "base/result.h"
#include "base/rgba_image.h"

namespace pictavo {

Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image);

}  // namespace pictavo
