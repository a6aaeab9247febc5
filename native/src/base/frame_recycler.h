#pragma once
// Pixel memory handed from one frozen frame to the next: the pixels of the last frame that
// nobody holds any more serve the next copy of the same size (see spare_buffer.h). Safe to use
// from any thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/rgba_image.h"
#include "base/spare_buffer.h"

namespace pictavo {

class FrameRecycler : public std::enable_shared_from_this<FrameRecycler> {
 public:
  // `keep`: how long a spare waits unused before it is let go.
  static std::shared_ptr<FrameRecycler> make(std::chrono::milliseconds keep = kSpareKeep);
  FrameRecycler(const FrameRecycler&) = delete;
  FrameRecycler& operator=(const FrameRecycler&) = delete;
  ~FrameRecycler() = default;

  // Memory for a frame of `bytes` bytes: an earlier frame's (its old pixels still in it) when
  // one of that size is free, else an empty buffer.
  std::vector<std::uint8_t> take(std::size_t bytes);

  // Memory for the first frame of `bytes` bytes, made now with its pages present and kept as
  // the spare (let go unused after the spare's time); false when a spare is kept already or a
  // frame of another size was asked for last.
  bool prepare(std::size_t bytes);

  // Shares a frame; its pixels come back once the last holder lets go of it.
  std::shared_ptr<const RgbaImage> share(RgbaImage image);

  // The bytes kept for the next frame now; 0 for none.
  std::size_t spare_bytes() { return spare_.spare_bytes(); }

 private:
  explicit FrameRecycler(std::chrono::milliseconds keep) : spare_(keep) {}

  SpareBuffer<std::vector<std::uint8_t>> spare_;
};

}  // namespace pictavo
