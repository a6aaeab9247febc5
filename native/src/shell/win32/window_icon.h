#pragma once
// The windows' icon for the taskbar and the task switcher, from the configuration's pixels.
#include <windows.h>

#include "base/rgba_image.h"

namespace pictavo::shell::win32 {

// Null when the image is empty or its pixels do not match its size; the caller destroys it.
HICON icon_from_image(const RgbaImage& image);

}  // namespace pictavo::shell::win32
