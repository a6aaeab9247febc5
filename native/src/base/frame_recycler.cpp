/*
 * Keeps one spare pixel buffer for capture frames. share wraps a frame so that its pixels return
 * to the spare when the last holder lets go, take hands that memory to the next frame, and prepare
 * fills the spare ahead of time. The deleter holds only a weak pointer, so a frame that outlives
 * the recycler just frees its memory.
 */
#include "base/frame_recycler.h"

#include <utility>

#include "base/page_touch.h"

namespace pictavo {

std::shared_ptr<FrameRecycler> FrameRecycler::make(std::chrono::milliseconds keep) {
  // share calls weak_from_this, which needs the recycler to be owned by a shared_ptr.
  return std::shared_ptr<FrameRecycler>(new FrameRecycler(keep));
}

std::vector<std::uint8_t> FrameRecycler::take(std::size_t bytes) {
  // An empty vector when spare_ has nothing to give for that size.
  return spare_.take(bytes).value_or(std::vector<std::uint8_t>());
}

bool FrameRecycler::prepare(std::size_t bytes) {
  // Does nothing and returns false for zero bytes or when a spare is already held.
  if (bytes == 0 || spare_.spare_bytes() != 0) return false;
  std::vector<std::uint8_t> pixels(bytes);
  // The pages are touched before the buffer is handed to spare_.
  touch_pages(pixels.data(), pixels.size());
  return spare_.prepare(std::move(pixels), bytes);
}

std::shared_ptr<const RgbaImage> FrameRecycler::share(RgbaImage image) {
  std::weak_ptr<FrameRecycler> owner = weak_from_this();
  // The frame is made here, not const, so its pixels may be moved out once nobody sees it.
  return std::shared_ptr<const RgbaImage>(new RgbaImage(std::move(image)), [owner](const RgbaImage* released) {
    std::unique_ptr<RgbaImage> frame(const_cast<RgbaImage*>(released));
    auto recycler = owner.lock();
    if (!recycler) return;
    std::size_t bytes = frame->pixels.size();
    recycler->spare_.give_back(std::move(frame->pixels), bytes);
  });
}

}  // namespace pictavo
