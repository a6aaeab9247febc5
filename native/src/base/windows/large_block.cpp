#include "base/large_block.h"

#include <malloc.h>

namespace pictavo {

namespace {
// Large pages need a privilege ordinary users lack; page-aligned blocks are what is left.
constexpr std::size_t kPage = 4096;
}  // namespace

std::uint8_t* allocate_large_block(std::size_t size) {
  if (size > SIZE_MAX - kPage) return nullptr;
  return static_cast<std::uint8_t*>(_aligned_malloc(size == 0 ? kPage : size, kPage));
}

void free_large_block(std::uint8_t* block) { _aligned_free(block); }

}  // namespace pictavo
