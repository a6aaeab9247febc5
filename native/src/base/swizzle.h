#pragma once
// Byte-order swaps between the screen's and the files' pixel layouts.
#include <cstddef>
#include <cstdint>

namespace pictavo {

// BGRX to RGBA with alpha 255 (the screen's fourth byte is not alpha).
void swizzle_bgrx_to_rgba(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels);

// RGBA to BGRA, alpha kept (the same swap read the other way).
void swizzle_rgba_to_bgra(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels);

}  // namespace pictavo
