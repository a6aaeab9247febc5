#include <libdeflate.h>

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "encode/file_writer.h"
#include "encode/image_checks.h"
#include "encode/image_file.h"
#include "encode/large_buffer.h"
#include "encode/png_bytes.h"
#include "encode/png_deflate.h"
#include "encode/png_filter.h"

namespace pictavo {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kMaxChunk = 2147483647;
// Speed before size. On screenshots libdeflate's level 2 is both faster and smaller than its
// level 1 (long runs of flat colour), and already smaller than zlib's level 1.
constexpr int kDeflateLevel = 2;

void put_be32(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 24);
  at[1] = static_cast<std::uint8_t>(v >> 16);
  at[2] = static_cast<std::uint8_t>(v >> 8);
  at[3] = static_cast<std::uint8_t>(v);
}

template <class Sink>
Status write_chunk(Sink& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
  std::uint8_t head[8];
  put_be32(head, static_cast<std::uint32_t>(size));
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<std::uint8_t>(type[i]);
  std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
  if (size > 0) crc = libdeflate_crc32(crc, data, size);
  std::uint8_t tail[4];
  put_be32(tail, crc);
  if (Status s = out.write(head, sizeof head); !s) return s;
  if (size > 0)
    if (Status s = out.write(data, size); !s) return s;
  return out.write(tail, sizeof tail);
}

Result<png::ZlibStream> compress_image(const RgbaImage& image) {
  const std::size_t row = std::size_t{image.width} * 4 + 1;
  if (image.height > std::numeric_limits<std::size_t>::max() / row) return make_error("The image is too large for PNG");
  LargeBuffer filtered(row * image.height);
  if (!filtered) return make_error("Not enough memory to encode the PNG image");
  png::filter_image(image.pixels.data(), image.width, image.height, filtered.data(), png::fastest_filter_path());
  return png::zlib_compress(filtered.data(), filtered.size(), kDeflateLevel);
}

// Everything after the file is open: the same bytes for a file and for memory.
template <class Sink>
Status write_png(Sink& out, const RgbaImage& image) {
  if (Status s = check_encodable(image); !s) return s;
  if (image.width > kMaxChunk || image.height > kMaxChunk) return make_error("The image is too large for PNG");
  Result<png::ZlibStream> packed = compress_image(image);
  if (!packed) return std::move(packed).take_error();

  std::uint8_t header[13];
  put_be32(header, image.width);
  put_be32(header + 4, image.height);
  header[8] = 8;   // bits per channel
  header[9] = 6;   // RGBA
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering
  header[12] = 0;  // no interlace
  if (Status s = out.write(kSignature.data(), kSignature.size()); !s) return s;
  if (Status s = write_chunk(out, "IHDR", header, sizeof header); !s) return s;
  const std::uint8_t* data = packed->buffer.data();
  for (std::size_t at = 0; at < packed->size; at += kMaxChunk) {
    std::size_t size = packed->size - at < kMaxChunk ? packed->size - at : kMaxChunk;
    if (Status s = write_chunk(out, "IDAT", data + at, size); !s) return s;
  }
  return write_chunk(out, "IEND", nullptr, 0);
}

struct MemorySink {
  std::vector<std::uint8_t> bytes;
  Status write(const void* data, std::size_t size) {
    const auto* from = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), from, from + size);
    return {};
  }
};

}  // namespace

Status write_png_file(const RgbaImage& image, const std::filesystem::path& path) {
  Result<BufferedFileWriter> file = BufferedFileWriter::create(path);
  if (!file) return std::move(file).take_error();
  if (Status s = write_png(*file, image); !s) return s;
  return file->finish();
}

Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image) {
  MemorySink sink;
  if (Status s = write_png(sink, image); !s) return std::move(s).take_error();
  return std::move(sink.bytes);
}

}  // namespace pictavo
