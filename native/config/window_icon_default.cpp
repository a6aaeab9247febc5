#include "config/app_config.h"

namespace pictavo::config {

// Built without the painted icons: the toolkit's default icon.
std::optional<RgbaImage> window_icon() { return std::nullopt; }

}  // namespace pictavo::config
