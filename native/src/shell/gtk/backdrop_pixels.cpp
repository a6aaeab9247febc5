#include "shell/gtk/backdrop_pixels.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <climits>
#include <cstring>

namespace pictavo::shell::gtk {

std::unique_ptr<BackdropPixels> BackdropPixels::from(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 || image.width > INT_MAX / 4 || image.height > INT_MAX ||
      image.pixels.size() != std::size_t{image.width} * image.height * 4) {
    return nullptr;
  }
  std::unique_ptr<BackdropPixels> pixels(new BackdropPixels());
  pixels->width_ = static_cast<int>(image.width);
  pixels->height_ = static_cast<int>(image.height);
  std::size_t bytes = image.pixels.size();
  pixels->segment_id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (pixels->segment_id_ < 0) return nullptr;
  void* mapped = shmat(pixels->segment_id_, nullptr, 0);
  if (mapped == reinterpret_cast<void*>(-1)) return nullptr;
  pixels->data_ = static_cast<unsigned char*>(mapped);
  // Whole pixels at a time (red and blue swap places), which the compiler vectorises.
  const std::uint8_t* from = image.pixels.data();
  auto* to = reinterpret_cast<std::uint32_t*>(pixels->data_);
  std::size_t count = bytes / 4;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t rgba;
    std::memcpy(&rgba, from + i * 4, 4);
    to[i] = ((rgba & 0xffu) << 16) | (rgba & 0xff00u) | ((rgba >> 16) & 0xffu);
  }
  return pixels;
}

BackdropPixels::~BackdropPixels() {
  if (data_ != nullptr) shmdt(data_);
  // The segment goes once the last process that maps it (the server, too) lets it go.
  if (segment_id_ >= 0) shmctl(segment_id_, IPC_RMID, nullptr);
}

}  // namespace pictavo::shell::gtk
