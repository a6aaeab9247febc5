#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/swizzle.h"
#include "encode/file_writer.h"
#include "encode/image_checks.h"
#include "encode/image_file.h"

namespace pictavo {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 108;  // BITMAPV4HEADER
constexpr std::uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr std::uint32_t kBitfields = 3;
constexpr std::uint32_t kSrgb = 0x73524742;  // 'sRGB'

void put_le16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void put_le32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::array<std::uint8_t, kPixelOffset> bmp_header(std::uint32_t width, std::uint32_t height, std::uint32_t image_size) {
  std::array<std::uint8_t, kPixelOffset> h{};  // reserved words, resolution, palette, end points, gamma: 0
  h[0] = 'B';
  h[1] = 'M';
  put_le32(&h[2], kPixelOffset + image_size);
  put_le32(&h[10], kPixelOffset);
  std::uint8_t* info = &h[kFileHeaderSize];
  put_le32(info + 0, kInfoHeaderSize);
  put_le32(info + 4, width);
  put_le32(info + 8, height);  // positive: rows bottom-up
  put_le16(info + 12, 1);
  put_le16(info + 14, 32);
  put_le32(info + 16, kBitfields);
  put_le32(info + 20, image_size);
  put_le32(info + 40, 0x00FF0000);  // red mask
  put_le32(info + 44, 0x0000FF00);  // green mask
  put_le32(info + 48, 0x000000FF);  // blue mask
  put_le32(info + 52, 0xFF000000);  // alpha mask
  put_le32(info + 56, kSrgb);
  return h;
}

}  // namespace

Status write_bmp_file(const RgbaImage& image, const std::filesystem::path& path) {
  Result<BufferedFileWriter> file = BufferedFileWriter::create(path);
  if (!file) return std::move(file).take_error();
  BufferedFileWriter& out = *file;

  if (Status s = check_encodable(image); !s) return s;
  const std::uint64_t image_size = std::uint64_t{image.width} * 4 * image.height;
  constexpr auto kSignedMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
  if (image.width > kSignedMax || image.height > kSignedMax ||
      image_size > std::numeric_limits<std::uint32_t>::max() - kPixelOffset)
    return make_error("The image is too large for BMP");

  auto header = bmp_header(image.width, image.height, static_cast<std::uint32_t>(image_size));
  if (Status s = out.write(header.data(), header.size()); !s) return s;

  const std::size_t row_bytes = std::size_t{image.width} * 4;
  std::vector<std::uint8_t> row(row_bytes);
  for (std::uint32_t y = image.height; y-- > 0;) {
    swizzle_rgba_to_bgra(image.pixels.data() + y * row_bytes, row.data(), image.width);
    if (Status s = out.write(row.data(), row.size()); !s) return s;
  }
  return out.finish();
}

}  // namespace pictavo
