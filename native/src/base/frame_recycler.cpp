#include "base/frame_recycler.h"

#include <utility>

namespace pictavo {

std::shared_ptr<FrameRecycler> FrameRecycler::make() { return std::shared_ptr<FrameRecycler>(new FrameRecycler()); }

std::vector<std::uint8_t> FrameRecycler::take(std::size_t bytes) {
  return spare_.take(bytes).value_or(std::vector<std::uint8_t>());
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
