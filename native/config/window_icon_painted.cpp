/*
 * The window icon when the program is built with the painted icons: the one those icons provide.
 */
#include "config/app_config.h"
#include "icons/painted_icons.h"

namespace pictavo::config {

std::optional<RgbaImage> window_icon() { return pictavo::window_icon(); }

}  // namespace pictavo::config
