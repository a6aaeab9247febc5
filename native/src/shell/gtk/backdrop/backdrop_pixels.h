#pragma once
// A backdrop image in the display server's own pixel order (blue, green, red, unused; rows
// top-down, 4 bytes a pixel, no padding) in a shared-memory segment the server can map, so that
// it never has to be sent over the connection. Made on any thread.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/rgba_image.h"
#include "base/spare_buffer.h"
#include "base/x11/shared_segment.h"

namespace pictavo::shell::gtk {

// The segment of the last backdrop let go of, kept for the next backdrop of the same size: a
// fresh segment of a full screen costs a page fault per page before the first pixel is written.
using BackdropSegments = SpareBuffer<std::unique_ptr<x11::SharedSegment>>;

class BackdropPixels {
 public:
  // Null for an image whose size does not match its pixels or that cannot be shared. The
  // segment is the spare in `segments` when that has the image's size.
  static std::unique_ptr<BackdropPixels> from(const RgbaImage& image,
                                              const std::shared_ptr<BackdropSegments>& segments);
  BackdropPixels(const BackdropPixels&) = delete;
  BackdropPixels& operator=(const BackdropPixels&) = delete;
  // Gives the segment back to `segments`: destroy this only once the server no longer shows it.
  ~BackdropPixels();

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return width_ * 4; }
  unsigned char* data() const { return segment_->data(); }
  int segment_id() const { return segment_->id(); }
  x11::SharedSegment& segment() const { return *segment_; }

 private:
  BackdropPixels() = default;
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<x11::SharedSegment> segment_;
  std::weak_ptr<BackdropSegments> segments_;
};

}  // namespace pictavo::shell::gtk
