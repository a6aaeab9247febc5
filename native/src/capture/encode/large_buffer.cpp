#include "capture/encode/large_buffer.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pictavo {
namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

void LargeBuffer::Free::operator()(std::uint8_t* p) const { std::free(p); }

LargeBuffer::LargeBuffer(std::size_t size) : size_(size) {
  const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  if (rounded < size) return;
  data_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kHugePage, rounded == 0 ? kHugePage : rounded)));
#if defined(__linux__)
  if (data_ && rounded >= kHugePage) madvise(data_.get(), rounded, MADV_HUGEPAGE);
#endif
}

}  // namespace pictavo
