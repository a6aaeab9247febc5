#pragma once
// Files by name. The name stays a std::filesystem::path all the way down, so it is never
// narrowed where the platform's names are wide. Failures carry the system's text.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pictavo {

// The whole content of a file.
Result<std::string> read_file(const std::filesystem::path& path);

// Creates or truncates the file and writes `bytes` to it (not durably: see durable_file.h).
Status write_file(const std::filesystem::path& path, std::string_view bytes);

// A new or truncated file without a buffer of its own: every write reaches the system at once,
// so a failure shows at the call that caused it, and what was written before it stays.
class OutputFile {
 public:
  static Result<OutputFile> create(const std::filesystem::path& path);

  Status write(const void* data, std::size_t size);
  // Closes now, so a failure to close (the last chance for a write error to show) is seen.
  Status close();

 private:
  explicit OutputFile(std::unique_ptr<std::filebuf> file) : file_(std::move(file)) {}
  std::unique_ptr<std::filebuf> file_;
};

}  // namespace pictavo
