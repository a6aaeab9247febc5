#pragma once
// A backdrop image in the display server's own pixel order (blue, green, red, unused; rows
// top-down, 4 bytes a pixel, no padding) in a shared-memory segment the server can map, so that
// it never has to be sent over the connection. Made on any thread.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/rgba_image.h"

namespace pictavo::shell::gtk {

class BackdropPixels {
 public:
  // Null for an image whose size does not match its pixels or that cannot be shared.
  static std::unique_ptr<BackdropPixels> from(const RgbaImage& image);
  BackdropPixels(const BackdropPixels&) = delete;
  BackdropPixels& operator=(const BackdropPixels&) = delete;
  ~BackdropPixels();

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return width_ * 4; }
  unsigned char* data() const { return data_; }
  int segment_id() const { return segment_id_; }

 private:
  BackdropPixels() = default;
  int width_ = 0;
  int height_ = 0;
  int segment_id_ = -1;
  unsigned char* data_ = nullptr;
};

}  // namespace pictavo::shell::gtk
