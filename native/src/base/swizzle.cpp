#include "base/swizzle.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PICTAVO_HAVE_AVX2_PATH 1
#endif

namespace pictavo {
namespace {

// Swaps bytes 0 and 2 of each 32-bit pixel and ORs in the given fourth byte.
inline std::uint32_t swap_pixel(std::uint32_t v, std::uint32_t alpha) {
  return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16) | alpha;
}

#if defined(PICTAVO_HAVE_AVX2_PATH)
// One byte shuffle per 8 pixels; chosen at run time on processors that have it.
__attribute__((target("avx2"))) std::size_t swap_red_blue_avx2(const std::uint8_t* src, std::uint8_t* dst,
                                                               std::size_t pixels, std::uint32_t alpha) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                         10, 9, 8, 11, 14, 13, 12, 15);
  const __m256i fill = _mm256_set1_epi32(static_cast<int>(alpha));
  std::size_t i = 0;
  for (; i + 8 <= pixels; i += 8) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * 4), _mm256_or_si256(_mm256_shuffle_epi8(v, order), fill));
  }
  return i;
}

const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

void swap_red_blue(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels, std::uint32_t alpha) {
  std::size_t i = 0;
#if defined(PICTAVO_HAVE_AVX2_PATH)
  if (kHasAvx2) i = swap_red_blue_avx2(src, dst, pixels, alpha);
#endif
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i fill = _mm_set1_epi32(static_cast<int>(alpha));
  auto swap = [&](__m128i v) {
    __m128i moved = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low), _mm_slli_epi32(_mm_and_si128(v, low), 16));
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(v, keep), moved), fill);
  };
  for (; i + 8 <= pixels; i += 8) {
    __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
    __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4 + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), swap(v0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4 + 16), swap(v1));
  }
#endif
  for (; i < pixels; ++i) {
    std::uint32_t v;
    std::memcpy(&v, src + i * 4, 4);
    v = swap_pixel(v, alpha);
    std::memcpy(dst + i * 4, &v, 4);
  }
}

}  // namespace

// Pixels are read as little-endian 32-bit words, as on every platform the program runs on.
void swizzle_bgrx_to_rgba(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels) {
  swap_red_blue(src, dst, pixels, 0xFF000000u);
}

void swizzle_rgba_to_bgra(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels) {
  swap_red_blue(src, dst, pixels, 0);
}

}  // namespace pictavo
