#pragma once
#include <cstdint>

#include "base/rgba_image.h"

namespace pictavo::bench {

// A desktop-like picture: wallpaper gradient, flat window panels with title bars, lines of
// text-like strokes, and a photo with smooth shading and grain.
RgbaImage screenshot_image(std::uint32_t width, std::uint32_t height);

}  // namespace pictavo::bench
