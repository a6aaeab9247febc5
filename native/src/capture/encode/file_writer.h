#pragma once
// A new or truncated file written through an 8,192-byte buffer. The file is closed when the
// writer goes away; finish() empties the buffer and closes it, reporting what fails there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"

namespace pictavo {

class BufferedFileWriter {
 public:
  static constexpr std::size_t kCapacity = 8192;

  static Result<BufferedFileWriter> create(const std::filesystem::path& path);

  Status write(const void* data, std::size_t size);
  Status finish();

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  explicit BufferedFileWriter(std::FILE* file);
  Status write_through(const std::uint8_t* data, std::size_t size);

  std::unique_ptr<std::FILE, Closer> file_;
  std::vector<std::uint8_t> buffer_;
};

// The text the system gives for errno, in the form every OS failure is shown in.
std::string errno_text(int code);

}  // namespace pictavo
