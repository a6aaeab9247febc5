#pragma once
// An image the X server sent, in RGBA.
#include <cstdint>
#include <vector>

#include "base/rgba_image.h"

// Xlib's image, declared as Xlib declares it, so that includers are spared its macros.
typedef struct _XImage XImage;  // NOLINT(modernize-use-using,bugprone-reserved-identifier): Xlib's own

namespace pictavo::os {

// The top-left width × height pixels of `image` in any visual the server may use, opaque, into
// the memory of `into`; the common 32-bit little-endian visual takes the fast path.
RgbaImage image_to_rgba(XImage& image, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> into);

}  // namespace pictavo::os
