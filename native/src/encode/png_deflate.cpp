#include "encode/png_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace pictavo::png {
namespace {

constexpr std::size_t kMaxPieces = 4;
constexpr std::size_t kBytesPerPiece = std::size_t{2} << 20;

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

struct Piece {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  LargeBuffer out{0};
  std::size_t out_size = 0;
  std::uint32_t adler = 1;
  // Bit positions in out: the final block's header and the end of its end-of-block code.
  std::size_t last_header_bit = 0;
  std::size_t end_bit = 0;
  bool ok = false;
};

// libdeflate does not say where its blocks start, so the raw stream is walked block by block
// with zlib's inflate to find the final block and the bit where the stream ends.
bool find_final_block(Piece& p) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  std::vector<std::uint8_t> sink(1 << 16);
  z.next_in = p.out.data();
  z.avail_in = static_cast<uInt>(p.out_size);
  std::size_t boundary = 0;
  bool found = false;
  for (;;) {
    z.next_out = sink.data();
    z.avail_out = static_cast<uInt>(sink.size());
    int ret = inflate(&z, Z_BLOCK);
    if (ret != Z_OK && ret != Z_BUF_ERROR) break;
    if (ret == Z_BUF_ERROR && z.avail_out != 0) break;
    if (z.data_type & 128) {  // at a block boundary
      std::size_t at = z.total_in * 8 - static_cast<std::size_t>(z.data_type & 63);
      if (z.data_type & 64) {  // just after the final block
        p.last_header_bit = boundary;
        p.end_bit = at;
        found = true;
        break;
      }
      boundary = at;
    }
  }
  inflateEnd(&z);
  return found;
}

void compress_piece(Piece& p, int level, bool final_piece) {
  Compressor c(libdeflate_alloc_compressor(level));
  if (!c) return;
  p.out = LargeBuffer(libdeflate_deflate_compress_bound(c.get(), p.size));
  if (!p.out) return;
  p.out_size = libdeflate_deflate_compress(c.get(), p.data, p.size, p.out.data(), p.out.size());
  if (p.out_size == 0) return;
  p.adler = libdeflate_adler32(1, p.data, p.size);
  p.ok = final_piece || find_final_block(p);
}

}  // namespace

Result<ZlibStream> zlib_compress(const std::uint8_t* data, std::size_t size, int level, std::size_t pieces) {
  if (pieces == 0) pieces = std::clamp<std::size_t>(size / kBytesPerPiece, 1, kMaxPieces);
  if (pieces <= 1) {
    Compressor c(libdeflate_alloc_compressor(level));
    if (!c) return make_error("Not enough memory to encode the PNG image");
    ZlibStream s{LargeBuffer(libdeflate_zlib_compress_bound(c.get(), size)), 0};
    if (!s.buffer) return make_error("Not enough memory to encode the PNG image");
    s.size = libdeflate_zlib_compress(c.get(), data, size, s.buffer.data(), s.buffer.size());
    if (s.size == 0) return make_error("Could not compress the PNG image data");
    return s;
  }

  std::vector<Piece> parts(pieces);
  const std::size_t each = size / pieces;
  for (std::size_t i = 0; i < pieces; ++i) {
    parts[i].data = data + i * each;
    parts[i].size = i + 1 == pieces ? size - i * each : each;
  }
  std::vector<std::thread> workers;
  for (std::size_t i = 1; i < pieces; ++i)
    workers.emplace_back(compress_piece, std::ref(parts[i]), level, i + 1 == pieces);
  compress_piece(parts[0], level, false);
  for (std::thread& w : workers) w.join();

  std::size_t total = 2 + 4;
  for (const Piece& p : parts) {
    if (!p.ok) return make_error("Could not compress the PNG image data");
    total += p.out_size + 6;
  }
  ZlibStream s{LargeBuffer(total), 0};
  if (!s.buffer) return make_error("Not enough memory to encode the PNG image");
  std::uint8_t* out = s.buffer.data();
  out[s.size++] = 0x78;  // deflate, 32 KiB window
  out[s.size++] = 0x01;  // fastest, no dictionary (0x7801 is a multiple of 31)
  std::uint32_t adler = 1;
  for (std::size_t i = 0; i < pieces; ++i) {
    Piece& p = parts[i];
    adler =
        i == 0 ? p.adler : static_cast<std::uint32_t>(adler32_combine(adler, p.adler, static_cast<z_off_t>(p.size)));
    if (i + 1 == pieces) {
      std::copy(p.out.data(), p.out.data() + p.out_size, out + s.size);
      s.size += p.out_size;
      break;
    }
    // Not final after all: clear the final block's BFINAL bit, then close the piece with an
    // empty stored block, which also brings the stream back to a byte boundary.
    std::uint8_t* bytes = p.out.data();
    bytes[p.last_header_bit / 8] =
        static_cast<std::uint8_t>(bytes[p.last_header_bit / 8] & ~(1u << (p.last_header_bit % 8)));
    const std::size_t whole = p.end_bit / 8, rest = p.end_bit % 8;
    std::copy(bytes, bytes + whole, out + s.size);
    s.size += whole;
    if (rest == 0) {
      out[s.size++] = 0;  // stored-block header and padding
    } else {
      out[s.size++] = static_cast<std::uint8_t>(bytes[whole] & ((1u << rest) - 1));
      if (rest + 3 > 8) out[s.size++] = 0;
    }
    const std::uint8_t empty_stored[4] = {0x00, 0x00, 0xFF, 0xFF};  // LEN 0, NLEN
    std::copy(empty_stored, empty_stored + 4, out + s.size);
    s.size += 4;
  }
  for (int shift = 24; shift >= 0; shift -= 8) out[s.size++] = static_cast<std::uint8_t>(adler >> shift);
  return s;
}

}  // namespace pictavo::png
