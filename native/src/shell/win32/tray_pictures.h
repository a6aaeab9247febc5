#pragma once
// The painted RGBA pictures as the handles Win32 draws: a menu entry's picture as a 32-bit
// top-down DIB section with premultiplied alpha (what menus blend), the tray icon as an HICON
// whose colour bitmap keeps straight alpha (what icons carry) beside a mask of its clear pixels.
#include "base/result.h"
#include "base/rgba_image.h"
#include "base/windows/unique_handle.h"

namespace pictavo::shell::win32 {

Result<windows::UniqueBitmap> premultiplied_bitmap(const RgbaImage& picture);
Result<windows::UniqueIcon> icon_from_picture(const RgbaImage& picture);

// The check both take: a size and the bytes that fill it.
bool whole_picture(const RgbaImage& picture);

}  // namespace pictavo::shell::win32
