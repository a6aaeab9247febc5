#pragma once
// A new or truncated file written through an 8,192-byte buffer. The file is closed when the
// writer goes away; finish() empties the buffer and closes it, reporting what fails there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/file_io.h"
#include "base/result.h"

namespace pictavo {

class BufferedFileWriter {
 public:
  static constexpr std::size_t kCapacity = 8192;

  static Result<BufferedFileWriter> create(const std::filesystem::path& path);

  Status write(const void* data, std::size_t size);
  Status finish();

 private:
  explicit BufferedFileWriter(OutputFile file);

  OutputFile file_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace pictavo
