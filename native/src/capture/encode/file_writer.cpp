#include "capture/encode/file_writer.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/os_error_text.h"

namespace pictavo {

std::string errno_text(int code) {
  return os_error_text(std::generic_category().message(code), code);
}

Result<BufferedFileWriter> BufferedFileWriter::create(const std::filesystem::path& path) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return make_error(errno_text(errno != 0 ? errno : EIO));
  // Our own buffer is the only one, so a failing write shows at the call that made it.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return BufferedFileWriter(file);
}

BufferedFileWriter::BufferedFileWriter(std::FILE* file) : file_(file) { buffer_.reserve(kCapacity); }

Status BufferedFileWriter::write_through(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    errno = 0;
    std::size_t written = std::fwrite(data, 1, size, file_.get());
    if (written == 0) return make_error(errno_text(errno != 0 ? errno : EIO));
    data += written;
    size -= written;
  }
  return {};
}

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
    Status flushed = write_through(buffer_.data(), buffer_.size());
    buffer_.clear();
    if (!flushed) return flushed;
  }
  // What fills the buffer whole goes straight to the file; the rest waits in the buffer.
  std::size_t direct = size - size % kCapacity;
  if (direct > 0) {
    Status status = write_through(bytes, direct);
    if (!status) return status;
  }
  buffer_.insert(buffer_.end(), bytes + direct, bytes + size);
  return {};
}

Status BufferedFileWriter::finish() {
  if (!file_) return {};
  Status flushed = write_through(buffer_.data(), buffer_.size());
  buffer_.clear();
  std::FILE* file = file_.release();
  errno = 0;
  int closed = std::fclose(file);
  if (!flushed) return flushed;
  if (closed != 0) return make_error(errno_text(errno != 0 ? errno : EIO));
  return {};
}

}  // namespace pictavo
