/*
 * Builds the program's .ico file and a 256-pixel PNG from the painted app icon. ico_file_bytes
 * renders each size in kIcoSizes. Sizes up to 64 become 16-colour bitmaps with an AND mask, and
 * larger sizes become PNG data, made by writing a scratch file and reading it back. It then puts
 * the ICONDIR header and one 16-byte entry per image in front of the image data. write_icon_files
 * creates the folder and writes both files, using that folder as scratch space.
 */
#include "icons/icon_files.h"

#include <fstream>
#include <iterator>

#include "base/utf8_path.h"
#include "encode/image_file.h"

namespace pictavo {
namespace {

// Appends the lowest `bytes` bytes of v, lowest first; bytes beyond 4 would shift past the width
// of v.
void le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// BITMAPINFOHEADER, palette, 4-bit colour rows and 1-bit mask rows, both bottom-up.
std::vector<std::uint8_t> sixteen_colour_bitmap(const RgbaImage& image, const std::vector<IconColour>& palette) {
  // Only the width is read; the picture is treated as square.
  const std::uint32_t n = image.width;
  // Rows are padded to 4 bytes; for n = 24 the colour row is 12 bytes (24 four-bit pixels) and the
  // mask row is 4 bytes (24 bits rounded up).
  const std::uint32_t colour_row = (n * 4 + 31) / 32 * 4, mask_row = (n + 31) / 32 * 4;
  std::vector<std::uint8_t> out;
  le(out, 40, 4);
  le(out, n, 4);
  // The height field counts the colour rows and the mask rows together, so it is twice the width.
  le(out, n * 2, 4);  // colour rows and mask rows
  le(out, 1, 2);
  le(out, 4, 2);
  le(out, 0, 4);
  // For n = 16 this is (8 + 4) * 16 = 192 bytes of pixel data.
  le(out, (colour_row + mask_row) * n, 4);
  le(out, 0, 4);
  le(out, 0, 4);
  le(out, 16, 4);
  le(out, 0, 4);
  // Exactly 16 entries are written, in blue, green, red order; palette slots beyond the given
  // palette are black.
  for (std::size_t i = 0; i < 16; ++i) {
    IconColour c = i < palette.size() ? palette[i] : IconColour{0, 0, 0, 0};
    out.insert(out.end(), {c[2], c[1], c[0], 0});
  }
  // The search starts at 1, so pixels matching no palette colour, and transparent ones, get index
  // 0; with duplicate colours the first match wins.
  auto index_at = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &image.pixels[(std::size_t{y} * n + x) * 4];
    for (std::size_t i = 1; i < palette.size(); ++i)
      if (p[0] == palette[i][0] && p[1] == palette[i][1] && p[2] == palette[i][2] && p[3] == palette[i][3])
        return static_cast<std::uint8_t>(i);
    return std::uint8_t{0};
  };
  // Counts y from n - 1 down to 0, because the bitmap stores its bottom row first.
  for (std::uint32_t y = n; y-- > 0;) {
    std::vector<std::uint8_t> row(colour_row, 0);
    // Even x goes in the high nibble: pixels 0 and 1 share byte 0 as (index0 << 4) | index1.
    for (std::uint32_t x = 0; x < n; ++x) row[x / 2] |= static_cast<std::uint8_t>(index_at(x, y) << (x % 2 ? 0 : 4));
    out.insert(out.end(), row.begin(), row.end());
  }
  for (std::uint32_t y = n; y-- > 0;) {
    std::vector<std::uint8_t> row(mask_row, 0);
    for (std::uint32_t x = 0; x < n; ++x)
      if (image.pixels[(std::size_t{y} * n + x) * 4 + 3] == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The scratch file is removed after reading, and errors from removing it are ignored.
Result<std::vector<std::uint8_t>> png_bytes(const RgbaImage& image, const std::filesystem::path& scratch) {
  if (Status s = write_png_file(image, scratch); !s) return std::move(s).take_error();
  std::ifstream in(scratch, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  std::error_code ignored;
  std::filesystem::remove(scratch, ignored);
  return bytes;
}

Status write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return make_error("Could not write " + utf8_from_path(path));
  return {};
}

}  // namespace

Result<std::vector<std::uint8_t>> ico_file_bytes(const std::filesystem::path& scratch_folder) {
  const std::vector<IconColour> palette = icon_palette();
  std::vector<std::vector<std::uint8_t>> images;
  for (std::uint32_t size : kIcoSizes) {
    RgbaImage image = app_icon(size);
    // Same 64 threshold as the entry fields below, which must agree with how each image was
    // encoded.
    if (size <= 64) {
      images.push_back(sixteen_colour_bitmap(image, palette));
    } else {
      auto png = png_bytes(image, scratch_folder / (".icon-" + std::to_string(size) + ".png"));
      if (!png) return std::move(png).take_error();
      images.push_back(std::move(*png));
    }
  }
  std::vector<std::uint8_t> out;
  le(out, 0, 2);
  le(out, 1, 2);  // icon
  le(out, static_cast<std::uint32_t>(images.size()), 2);
  // The first image starts after the 6-byte header and 16 bytes per entry: 6 + 16 * 7 = 118 for
  // the seven sizes.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // images were filled in kIcoSizes order, so entry i matches size kIcoSizes[i].
    std::uint32_t size = kIcoSizes[i];
    // The width and height fields are single bytes, so 256 is stored as 0.
    out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
    out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
    out.push_back(size <= 64 ? 16 : 0);  // colours
    out.push_back(0);
    le(out, 1, 2);                    // planes
    le(out, size <= 64 ? 4 : 32, 2);  // bits per pixel
    le(out, static_cast<std::uint32_t>(images[i].size()), 4);
    le(out, offset, 4);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

Status write_icon_files(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return make_error(error.message());
  // icon.png is written before icon.ico, and the ICO's scratch PNGs go into the same folder.
  if (Status s = write_png_file(app_icon(256), folder / "icon.png"); !s) return s;
  auto ico = ico_file_bytes(folder);
  if (!ico) return std::move(ico).take_error();
  return write_bytes(folder / "icon.ico", *ico);
}

}  // namespace pictavo
