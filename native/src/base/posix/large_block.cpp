#include "base/large_block.h"

#include <sys/mman.h>

#include <cstdlib>

namespace pictavo {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

std::uint8_t* allocate_large_block(std::size_t size) {
  const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  if (rounded < size) return nullptr;
  auto* block = static_cast<std::uint8_t*>(std::aligned_alloc(kHugePage, rounded == 0 ? kHugePage : rounded));
  if (block != nullptr && rounded >= kHugePage) madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}

void free_large_block(std::uint8_t* block) { std::free(block); }

}  // namespace pictavo
