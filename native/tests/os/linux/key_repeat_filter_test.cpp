#include "os/linux/key_repeat_filter.h"

#include <gtest/gtest.h>

namespace pictavo::os {
namespace {

TEST(KeyRepeatFilter, DetectableRepeatsArePressesWithoutReleases) {
  KeyRepeatFilter filter(960);
  EXPECT_FALSE(filter.press_is_repeat(10, 1000));
  EXPECT_TRUE(filter.press_is_repeat(10, 1660));  // after the repeat delay
  EXPECT_TRUE(filter.press_is_repeat(10, 1700));
  filter.released(10, 1720);
  EXPECT_FALSE(filter.press_is_repeat(10, 1900));
}

TEST(KeyRepeatFilter, ReleasePressPairsWithOneTimestampAreRepeats) {
  KeyRepeatFilter filter(960);
  EXPECT_FALSE(filter.press_is_repeat(10, 1000));
  filter.released(10, 1660);
  EXPECT_TRUE(filter.press_is_repeat(10, 1660));
  filter.released(10, 1700);
  EXPECT_TRUE(filter.press_is_repeat(10, 1700));
  filter.released(10, 1750);
  EXPECT_FALSE(filter.press_is_repeat(10, 1751));
}

TEST(KeyRepeatFilter, APressLongAfterAMissedReleaseIsNew) {
  KeyRepeatFilter filter(960);
  EXPECT_FALSE(filter.press_is_repeat(10, 1000));
  EXPECT_FALSE(filter.press_is_repeat(10, 5000));  // its release went to another client
  // Keys are told apart, and the server's clock wraps.
  EXPECT_FALSE(filter.press_is_repeat(11, 0xFFFFFF00u));
  EXPECT_TRUE(filter.press_is_repeat(11, 0x100u));
  filter.clear();
  EXPECT_FALSE(filter.press_is_repeat(11, 0x120u));
}

}  // namespace
}  // namespace pictavo::os
