#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "base/large_block.h"

namespace pictavo {
namespace {

TEST(LargeBlock, GivesWritableMemoryOrNullWhenTheSizeCannotBeHad) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{5} << 20}) {
    std::uint8_t* block = allocate_large_block(size);
    ASSERT_NE(block, nullptr) << size;
    std::memset(block, 0xA5, size);
    EXPECT_TRUE(size == 0 || block[size - 1] == 0xA5);
    free_large_block(block);
  }
  EXPECT_EQ(allocate_large_block(std::numeric_limits<std::size_t>::max() - 5), nullptr);
  free_large_block(nullptr);
}

}  // namespace
}  // namespace pictavo
