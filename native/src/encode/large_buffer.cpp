#include "encode/large_buffer.h"

#include "base/large_block.h"

namespace pictavo {

void LargeBuffer::Free::operator()(std::uint8_t* p) const { free_large_block(p); }

LargeBuffer::LargeBuffer(std::size_t size) : data_(allocate_large_block(size)), size_(size) {}

}  // namespace pictavo
