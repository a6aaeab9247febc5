#pragma once
// The frozen image a window shows under its page from the moment it is shown: kept as a bitmap
// and painted as the window's background, with the view over it on a clear background, so that
// whatever the page has not drawn yet shows the image.
#include <windows.h>

#include "base/rgba_image.h"
#include "base/windows/unique_handle.h"

namespace pictavo::shell::win32 {

// The image as a device-independent bitmap; empty when it cannot be made.
windows::UniqueBitmap backdrop_bitmap(const RgbaImage& image);

// Paints the bitmap pixel for pixel from the client area's top-left corner; what it does not
// cover is left as it was.
void paint_backdrop(HDC target, HBITMAP bitmap);

}  // namespace pictavo::shell::win32
