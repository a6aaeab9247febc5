#include "shell/win32/window_backdrop.h"

#include <cstddef>

#include "base/swizzle.h"

namespace pictavo::shell::win32 {
using pictavo::windows::UniqueBitmap;
using pictavo::windows::UniqueDc;

UniqueBitmap backdrop_bitmap(const RgbaImage& image) {
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  if (count == 0 || image.pixels.size() < count * 4) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(image.width);
  info.bmiHeader.biHeight = -static_cast<LONG>(image.height);  // rows top-down, as the image's
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap.valid() || !bits) return {};
  swizzle_rgba_to_bgra(image.pixels.data(), static_cast<std::uint8_t*>(bits), count);
  return bitmap;
}

void paint_backdrop(HDC target, HBITMAP bitmap) {
  BITMAP size{};
  if (!GetObjectW(bitmap, sizeof size, &size)) return;
  UniqueDc source(CreateCompatibleDC(target));
  if (!source.valid()) return;
  HGDIOBJ previous = SelectObject(source.get(), bitmap);
  BitBlt(target, 0, 0, size.bmWidth, size.bmHeight, source.get(), 0, 0, SRCCOPY);
  SelectObject(source.get(), previous);
}

}  // namespace pictavo::shell::win32
