#include "shell/gtk/backdrop/backdrop_pixels.h"

#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace pictavo::shell::gtk {
namespace {

RgbaImage image(std::uint32_t width, std::uint32_t height, std::uint8_t seed) {
  RgbaImage out{width, height, {}};
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    out.pixels.insert(out.pixels.end(), {static_cast<std::uint8_t>(seed + i), static_cast<std::uint8_t>(i * 3),
                                         static_cast<std::uint8_t>(i * 7), 255});
  }
  return out;
}

void expect_server_order(const BackdropPixels& pixels, const RgbaImage& from) {
  for (std::size_t i = 0; i < from.pixels.size() / 4; ++i) {
    const std::uint8_t* rgba = &from.pixels[i * 4];
    ASSERT_EQ(pixels.data()[i * 4 + 0], rgba[2]) << i;
    ASSERT_EQ(pixels.data()[i * 4 + 1], rgba[1]) << i;
    ASSERT_EQ(pixels.data()[i * 4 + 2], rgba[0]) << i;
    ASSERT_EQ(pixels.data()[i * 4 + 3], 0) << i;
  }
}

TEST(BackdropPixels, TheLastSegmentLetGoServesTheNextBackdropOfItsSizeOnly) {
  auto segments = std::make_shared<BackdropSegments>();
  RgbaImage first_image = image(6, 4, 1);
  auto first = BackdropPixels::from(first_image, segments);
  ASSERT_TRUE(first);
  expect_server_order(*first, first_image);
  int first_id = first->segment_id();
  // Marked for removal from the start: it goes with the last process that maps it.
  shmid_ds status{};
  ASSERT_EQ(shmctl(first_id, IPC_STAT, &status), 0);
  EXPECT_TRUE((status.shm_perm.mode & SHM_DEST) != 0);

  // While the first one is shown, the next gets a segment of its own.
  auto second = BackdropPixels::from(image(6, 4, 2), segments);
  ASSERT_TRUE(second);
  EXPECT_NE(second->segment_id(), first_id);
  second.reset();
  first.reset();  // the later one let go is the one kept

  RgbaImage third_image = image(6, 4, 3);
  auto third = BackdropPixels::from(third_image, segments);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->segment_id(), first_id);
  expect_server_order(*third, third_image);  // nothing of the old pixels is left
  third.reset();

  // Another size: the kept segment goes, and the new one is not it.
  auto wider = BackdropPixels::from(image(8, 4, 4), segments);
  ASSERT_TRUE(wider);
  EXPECT_NE(wider->segment_id(), first_id);
  EXPECT_EQ(segments->spare_bytes(), 0u);
  EXPECT_NE(shmctl(first_id, IPC_STAT, &status), 0) << "the dropped segment still exists";
}

TEST(BackdropPixels, AnImageWhosePixelsDoNotMatchItsSizeHasNone) {
  auto segments = std::make_shared<BackdropSegments>();
  RgbaImage bad = image(4, 4, 0);
  bad.pixels.pop_back();
  EXPECT_EQ(BackdropPixels::from(bad, segments), nullptr);
  EXPECT_EQ(BackdropPixels::from(RgbaImage{}, segments), nullptr);
  // Outliving its pool, a backdrop frees its segment itself.
  auto alone = BackdropPixels::from(image(2, 2, 0), segments);
  ASSERT_TRUE(alone);
  segments.reset();
  alone.reset();
}

}  // namespace
}  // namespace pictavo::shell::gtk
