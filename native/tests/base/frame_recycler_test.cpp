#include "base/frame_recycler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pictavo {
namespace {

// The bytes of frames of 4 x 3, 2 x 2, 8 x 2 and 3 x 3 pixels.
constexpr std::size_t k4x3 = std::size_t{4} * 3 * 4;
constexpr std::size_t k2x2 = std::size_t{2} * 2 * 4;
constexpr std::size_t k8x2 = std::size_t{8} * 2 * 4;
constexpr std::size_t k3x3 = std::size_t{3} * 3 * 4;

RgbaImage frame(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height) {
  pixels.resize(std::size_t{width} * height * 4, 9);
  return RgbaImage{width, height, std::move(pixels)};
}

TEST(FrameRecycler, TheLastFrameNobodyHoldsServesTheNextOfItsSize) {
  auto recycler = FrameRecycler::make();
  auto first = recycler->share(frame(recycler->take(k4x3), 4, 3));
  const std::uint8_t* memory = first->pixels.data();
  auto other_holder = first;
  first.reset();
  // Still shown somewhere: never handed out.
  EXPECT_TRUE(recycler->take(k4x3).empty());
  other_holder.reset();
  EXPECT_EQ(recycler->spare_bytes(), k4x3);
  std::vector<std::uint8_t> reused = recycler->take(k4x3);
  EXPECT_EQ(reused.data(), memory);
  EXPECT_EQ(reused.size(), k4x3);
  // Taken once: the next take gets fresh memory.
  EXPECT_TRUE(recycler->take(k4x3).empty());
}

TEST(FrameRecycler, KeepsNothingOfAnotherSizeAndOneSpareAtMost) {
  auto recycler = FrameRecycler::make();
  auto small = recycler->share(frame(recycler->take(k2x2), 2, 2));
  auto older = recycler->share(frame(recycler->take(k2x2), 2, 2));
  auto newer = recycler->share(frame(recycler->take(k2x2), 2, 2));
  // The monitor changed: a frame of the old size coming back is let go.
  auto large = recycler->share(frame(recycler->take(k8x2), 8, 2));
  small.reset();
  EXPECT_EQ(recycler->spare_bytes(), 0u);
  // Back to the old size: of two frames let go, only the later one is kept.
  EXPECT_TRUE(recycler->take(k2x2).empty());
  const std::uint8_t* newer_memory = newer->pixels.data();
  older.reset();
  newer.reset();
  EXPECT_EQ(recycler->take(k2x2).data(), newer_memory);
  EXPECT_EQ(recycler->spare_bytes(), 0u);
  // A kept spare goes at the first take of another size.
  recycler->take(k8x2);
  large.reset();
  EXPECT_EQ(recycler->spare_bytes(), k8x2);
  EXPECT_TRUE(recycler->take(k3x3).empty());
  EXPECT_EQ(recycler->spare_bytes(), 0u);
}

TEST(FrameRecycler, APreparedFrameServesTheFirstTakeOfItsSizeAndIsLetGoUnused) {
  using namespace std::chrono_literals;
  auto recycler = FrameRecycler::make(1h);
  ASSERT_TRUE(recycler->prepare(k4x3));
  EXPECT_EQ(recycler->spare_bytes(), k4x3);
  // One spare at most: a second preparation is let go.
  EXPECT_FALSE(recycler->prepare(k4x3));
  std::vector<std::uint8_t> first = recycler->take(k4x3);
  EXPECT_EQ(first.size(), k4x3);
  EXPECT_TRUE(recycler->take(k4x3).empty());
  // Once a capture has asked for a size, a preparation of another is not kept.
  EXPECT_FALSE(recycler->prepare(k8x2));
  EXPECT_EQ(recycler->spare_bytes(), 0u);
  EXPECT_FALSE(recycler->prepare(0));

  // Unused, it goes after the spare's time, as a frame given back does.
  auto brief = FrameRecycler::make(20ms);
  ASSERT_TRUE(brief->prepare(k2x2));
  auto until = std::chrono::steady_clock::now() + 10s;
  while (brief->spare_bytes() != 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(brief->spare_bytes(), 0u);
  EXPECT_TRUE(brief->take(k2x2).empty());
}

TEST(FrameRecycler, AFrameOutlivingItsRecyclerIsFreedAndReleasesFromAnyThread) {
  auto recycler = FrameRecycler::make();
  auto kept = recycler->share(frame(recycler->take(k2x2), 2, 2));
  auto released_elsewhere = recycler->share(frame({}, 2, 2));
  std::thread([frame = std::move(released_elsewhere)]() mutable { frame.reset(); }).join();
  EXPECT_EQ(recycler->spare_bytes(), k2x2);
  recycler.reset();
  EXPECT_EQ(kept->pixels.size(), k2x2);
  kept.reset();  // nothing to give it back to; must not touch the recycler
}

}  // namespace
}  // namespace pictavo
