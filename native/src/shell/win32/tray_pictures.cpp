#include "shell/win32/tray_pictures.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "shell/win32/win32_error.h"

namespace pictavo::shell::win32 {
using pictavo::windows::UniqueBitmap;
using pictavo::windows::UniqueIcon;

namespace {

Result<UniqueBitmap> dib_section(const RgbaImage& picture, bool premultiply) {
  if (!whole_picture(picture)) return make_error("The picture is not a whole RGBA image");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(picture.width);
  info.bmiHeader.biHeight = -static_cast<LONG>(picture.height);  // top-down, as the picture's rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap.valid() || !bits) return make_error("The picture cannot be made into a bitmap: " + last_error_text());
  auto* out = static_cast<std::uint8_t*>(bits);
  const auto& in = picture.pixels;
  for (std::size_t i = 0; i < in.size(); i += 4) {
    const unsigned alpha = in[i + 3];
    auto scale = [&](std::uint8_t channel) {
      return premultiply ? static_cast<std::uint8_t>((channel * alpha + 127) / 255) : channel;
    };
    out[i] = scale(in[i + 2]);  // blue
    out[i + 1] = scale(in[i + 1]);
    out[i + 2] = scale(in[i]);  // red
    out[i + 3] = static_cast<std::uint8_t>(alpha);
  }
  GdiFlush();
  return bitmap;
}

// A monochrome mask, rows padded to 16 bits: set where the picture is fully clear.
Result<UniqueBitmap> clear_pixel_mask(const RgbaImage& picture) {
  const std::size_t stride = ((picture.width + 15) / 16) * 2;
  std::vector<std::uint8_t> rows(stride * picture.height, 0);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      if (picture.pixels[(std::size_t{y} * picture.width + x) * 4 + 3] == 0) {
        rows[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
      }
    }
  }
  UniqueBitmap mask(CreateBitmap(static_cast<int>(picture.width), static_cast<int>(picture.height), 1, 1, rows.data()));
  if (!mask.valid()) return make_error("The icon's mask cannot be made: " + last_error_text());
  return mask;
}

}  // namespace

bool whole_picture(const RgbaImage& picture) {
  return picture.width > 0 && picture.height > 0 &&
         picture.pixels.size() == std::size_t{picture.width} * picture.height * 4;
}

Result<UniqueBitmap> premultiplied_bitmap(const RgbaImage& picture) { return dib_section(picture, true); }

Result<UniqueIcon> icon_from_picture(const RgbaImage& picture) {
  auto colour = dib_section(picture, false);
  if (!colour) return std::move(colour).take_error();
  auto mask = clear_pixel_mask(picture);
  if (!mask) return std::move(mask).take_error();
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask->get();
  info.hbmColor = colour->get();
  UniqueIcon icon(CreateIconIndirect(&info));  // copies both bitmaps
  if (!icon.valid()) return make_error("The tray icon's picture cannot be made into an icon: " + last_error_text());
  return icon;
}

}  // namespace pictavo::shell::win32
