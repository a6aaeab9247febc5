/*
 * Reads and writes whole files through the standard streams and turns each failure into an Error
 * with the system's text. write_file goes through OutputFile, whose create, write and close are
 * called in that order. errno is cleared before each stream call, so last_error reports the error
 * of that call, not an older one.
 */
#include "base/file_io.h"

#include <cerrno>
#include <iterator>
#include <utility>

#include "base/os_error_text.h"

namespace pictavo {

namespace {

// The streams leave the system's error in errno; a failure without one is an I/O error.
Error last_error() { return make_error(errno_text(errno != 0 ? errno : EIO)); }

}  // namespace

Result<std::string> read_file(const std::filesystem::path& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return last_error();
  // The whole stream is read into the string; a failure partway sets bad(), checked next.
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return last_error();
  return text;
}

Status write_file(const std::filesystem::path& path, std::string_view bytes) {
  auto file = OutputFile::create(path);
  if (!file) return std::move(file).take_error();
  if (Status written = file->write(bytes.data(), bytes.size()); !written) return written;
  return file->close();
}

Result<OutputFile> OutputFile::create(const std::filesystem::path& path) {
  auto file = std::make_unique<std::filebuf>();
  // Turning off the buffer has to happen before open to take effect.
  file->pubsetbuf(nullptr, 0);
  errno = 0;
  if (file->open(path, std::ios::out | std::ios::binary | std::ios::trunc) == nullptr) return last_error();
  return OutputFile(std::move(file));
}

Status OutputFile::write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    errno = 0;
    std::streamsize written = file_->sputn(bytes, static_cast<std::streamsize>(size));
    // sputn may write less than asked; the loop goes on from where it stopped, and a count of zero
    // is taken as a failure.
    if (written <= 0) return last_error();
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

Status OutputFile::close() {
  // Closing a file that never opened or is already closed succeeds, so a second close does
  // nothing.
  if (!file_ || !file_->is_open()) return {};
  errno = 0;
  if (file_->close() == nullptr) return last_error();
  return {};
}

}  // namespace pictavo
