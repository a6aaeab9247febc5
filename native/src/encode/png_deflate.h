#pragma once
// One zlib stream for the PNG image data, compressed by libdeflate on several threads: each
// band of rows is compressed on its own and the pieces are joined into one stream.
#include <cstddef>
#include <cstdint>

#include "base/result.h"
#include "encode/large_buffer.h"

namespace pictavo::png {

struct ZlibStream {
  LargeBuffer buffer;
  std::size_t size = 0;
};

// pieces = 0 picks the count from the size; 1 compresses in one call.
Result<ZlibStream> zlib_compress(const std::uint8_t* data, std::size_t size, int level, std::size_t pieces = 0);

}  // namespace pictavo::png
