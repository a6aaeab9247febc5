/*
 * Converts an RGBA image into the server's pixel order inside a shared segment, reusing the spare
 * segment of `segments` when one of the image's byte size is on offer and making a fresh one
 * otherwise. On destruction the segment goes back as the spare for the next backdrop.
 */
#include "shell/gtk/backdrop/backdrop_pixels.h"

#include <climits>
#include <cstring>
#include <utility>

namespace pictavo::shell::gtk {

std::unique_ptr<BackdropPixels> BackdropPixels::from(const RgbaImage& image,
                                                     const std::shared_ptr<BackdropSegments>& segments) {
  // The width bound keeps stride(), width times 4, within int; 1920 x 1080 needs exactly 8294400
  // bytes.
  if (image.width == 0 || image.height == 0 || image.width > INT_MAX / 4 || image.height > INT_MAX ||
      image.pixels.size() != std::size_t{image.width} * image.height * 4) {
    return nullptr;
  }
  std::size_t bytes = image.pixels.size();
  std::unique_ptr<x11::SharedSegment> segment;
  if (segments) segment = segments->take(bytes).value_or(nullptr);
  if (!segment) {
    if (auto made = x11::SharedSegment::create(bytes, x11::SharedSegment::Removal::at_once)) segment = std::move(*made);
  }
  if (!segment) return nullptr;
  std::unique_ptr<BackdropPixels> pixels(new BackdropPixels());
  pixels->width_ = static_cast<int>(image.width);
  pixels->height_ = static_cast<int>(image.height);
  pixels->segment_ = std::move(segment);
  pixels->segments_ = segments;
  // Whole pixels at a time (red and blue swap places), which the compiler vectorises.
  const std::uint8_t* from = image.pixels.data();
  auto* to = reinterpret_cast<std::uint32_t*>(pixels->data());
  std::size_t count = bytes / 4;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t rgba;
    std::memcpy(&rgba, from + i * 4, 4);
    // On a little-endian host the bytes 11 22 33 44 (red first) read as 0x44332211 and are stored
    // as 0x00112233, whose bytes are blue, green, red, then zero.
    to[i] = ((rgba & 0xffu) << 16) | (rgba & 0xff00u) | ((rgba >> 16) & 0xffu);
  }
  return pixels;
}

BackdropPixels::~BackdropPixels() {
  // Once the segments' owner is gone, the segment is simply destroyed with this.
  if (auto segments = segments_.lock()) {
    std::size_t bytes = segment_->bytes();
    segments->give_back(std::move(segment_), bytes);
  }
}

}  // namespace pictavo::shell::gtk
