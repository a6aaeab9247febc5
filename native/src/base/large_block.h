#pragma once
// Memory for whole-image scratch data: not zero-filled, and backed by huge pages where the
// system offers them, since first-touch page faults on tens of megabytes otherwise cost more
// than the work done in them. The backend folder supplies both functions.
#include <cstddef>
#include <cstdint>

namespace pictavo {

// Null when the memory cannot be had.
std::uint8_t* allocate_large_block(std::size_t size);
void free_large_block(std::uint8_t* block);

}  // namespace pictavo
