#pragma once
#include "base/result.h"
#include "base/rgba_image.h"

namespace pictavo {

// Every encoder refuses an image without pixels or whose buffer is not width x height x 4.
Status check_encodable(const RgbaImage& image);

}  // namespace pictavo
