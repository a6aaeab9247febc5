#pragma once
// What a new preview window shows from the moment it maps: the picture where the preview page
// will draw it once fitted (preview.css's stage, preview.js's fitImage), over the stage's
// colour. The page's controls and its own picture follow over it.
#include <cstdint>

#include "base/geometry.h"
#include "base/rgba_image.h"

namespace pictavo {

inline constexpr shell::LogicalSize kPreviewSize{1120, 760};

// Where the fitted picture's pixels lie in the window, in physical pixels.
struct PictureRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The page's first fit of an image of this size in a window of kPreviewSize at `scale`.
PictureRect fitted_picture(std::uint32_t width, std::uint32_t height, double scale);

// The window's full size in physical pixels at `scale`, with `image` shrunk into its fitted
// place by averaging the pixels each one covers.
RgbaImage preview_backdrop(const RgbaImage& image, double scale);

}  // namespace pictavo
