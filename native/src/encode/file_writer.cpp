#include "encode/file_writer.h"

#include <utility>

namespace pictavo {

// The file has no buffer of its own, so ours is the only one and a failing write shows at the
// call that made it.
Result<BufferedFileWriter> BufferedFileWriter::create(const std::filesystem::path& path) {
  auto file = OutputFile::create(path);
  if (!file) return std::move(file).take_error();
  return BufferedFileWriter(std::move(file).value());
}

BufferedFileWriter::BufferedFileWriter(OutputFile file) : file_(std::move(file)) { buffer_.reserve(kCapacity); }

Status BufferedFileWriter::write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (buffer_.size() + size <= kCapacity) {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return {};
  }
  if (!buffer_.empty()) {
    std::size_t room = kCapacity - buffer_.size();
    buffer_.insert(buffer_.end(), bytes, bytes + room);
    bytes += room;
    size -= room;
    Status flushed = file_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
    if (!flushed) return flushed;
  }
  // What fills the buffer whole goes straight to the file; the rest waits in the buffer.
  std::size_t direct = size - size % kCapacity;
  if (direct > 0) {
    Status status = file_.write(bytes, direct);
    if (!status) return status;
  }
  buffer_.insert(buffer_.end(), bytes + direct, bytes + size);
  return {};
}

Status BufferedFileWriter::finish() {
  Status flushed = file_.write(buffer_.data(), buffer_.size());
  buffer_.clear();
  Status closed = file_.close();
  if (!flushed) return flushed;
  return closed;
}

}  // namespace pictavo
