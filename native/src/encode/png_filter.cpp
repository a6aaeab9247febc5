#include "encode/png_filter.h"

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictavo::png {
namespace {

constexpr std::size_t kBpp = 4;
constexpr std::size_t kMaxThreads = 4;
enum Filter : std::uint8_t { kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

inline std::uint8_t paeth_predictor(int a, int b, int c) {
  int pa = b - c < 0 ? c - b : b - c;
  int pb = a - c < 0 ? c - a : a - c;
  int pc = a + b - 2 * c < 0 ? 2 * c - a - b : a + b - 2 * c;
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

inline std::uint8_t filter_byte(int kind, int x, int a, int b, int c) {
  int predicted = 0;
  switch (kind) {
    case kSub: predicted = a; break;
    case kUp: predicted = b; break;
    case kAverage: predicted = (a + b) >> 1; break;
    default: predicted = paeth_predictor(a, b, c); break;
  }
  return static_cast<std::uint8_t>(x - predicted);
}

inline unsigned signed_magnitude(std::uint8_t v) { return v < 128 ? v : 256u - v; }

// Byte i's neighbours: a to its left, b above, c above-left (0 outside the image).
struct Neighbours {
  int x, a, b, c;
};
inline Neighbours neighbours(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t i) {
  return {cur[i], i >= kBpp ? cur[i - kBpp] : 0, prev[i], i >= kBpp ? prev[i - kBpp] : 0};
}

void add_sums_scalar(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t from, std::size_t to,
                     std::array<std::uint64_t, 4>& sums) {
  for (std::size_t i = from; i < to; ++i) {
    Neighbours n = neighbours(prev, cur, i);
    for (int kind = kSub; kind <= kPaeth; ++kind)
      sums[kind - 1] += signed_magnitude(filter_byte(kind, n.x, n.a, n.b, n.c));
  }
}

void write_scalar(int kind, const std::uint8_t* prev, const std::uint8_t* cur, std::size_t from, std::size_t to,
                  std::uint8_t* out) {
  for (std::size_t i = from; i < to; ++i) {
    Neighbours n = neighbours(prev, cur, i);
    out[i] = filter_byte(kind, n.x, n.a, n.b, n.c);
  }
}

#if defined(__SSE2__)
// 16 bytes at a time from byte 4 on, where every neighbour lies inside the row.
struct Block {
  __m128i x, a, b, c;
};
inline Block load_block(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t i) {
  auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  return {load(cur + i), load(cur + i - kBpp), load(prev + i), load(prev + i - kBpp)};
}

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

inline __m128i paeth_half(__m128i a, __m128i b, __m128i c) {
  __m128i bc = _mm_sub_epi16(b, c);
  __m128i ac = _mm_sub_epi16(a, c);
  __m128i pa = abs16(bc);
  __m128i pb = abs16(ac);
  __m128i pc = abs16(_mm_add_epi16(bc, ac));
  __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
  __m128i not_b = _mm_cmpgt_epi16(pb, pc);
  __m128i b_or_c = _mm_or_si128(_mm_andnot_si128(not_b, b), _mm_and_si128(not_b, c));
  return _mm_or_si128(_mm_andnot_si128(not_a, a), _mm_and_si128(not_a, b_or_c));
}

inline __m128i paeth_predict(const Block& k) {
  __m128i zero = _mm_setzero_si128();
  __m128i lo = paeth_half(_mm_unpacklo_epi8(k.a, zero), _mm_unpacklo_epi8(k.b, zero), _mm_unpacklo_epi8(k.c, zero));
  __m128i hi = paeth_half(_mm_unpackhi_epi8(k.a, zero), _mm_unpackhi_epi8(k.b, zero), _mm_unpackhi_epi8(k.c, zero));
  return _mm_packus_epi16(lo, hi);
}

inline __m128i average_predict(const Block& k) {
  // avg_epu8 rounds up; PNG's average rounds down.
  __m128i odd = _mm_and_si128(_mm_xor_si128(k.a, k.b), _mm_set1_epi8(1));
  return _mm_sub_epi8(_mm_avg_epu8(k.a, k.b), odd);
}

template <int kKind>
inline __m128i filter_block(const Block& k) {
  if constexpr (kKind == kSub) return _mm_sub_epi8(k.x, k.a);
  if constexpr (kKind == kUp) return _mm_sub_epi8(k.x, k.b);
  if constexpr (kKind == kAverage) return _mm_sub_epi8(k.x, average_predict(k));
  if constexpr (kKind == kPaeth) return _mm_sub_epi8(k.x, paeth_predict(k));
}

inline __m128i magnitude_sum(__m128i v) {
  __m128i magnitude = _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v));
  return _mm_sad_epu8(magnitude, _mm_setzero_si128());
}

inline std::uint64_t horizontal(__m128i v) {
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)) +
         static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
}

std::size_t add_sums_simd(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t len,
                          std::array<std::uint64_t, 4>& sums) {
  __m128i acc[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  std::size_t i = kBpp;
  for (; i + 16 <= len; i += 16) {
    Block k = load_block(prev, cur, i);
    acc[0] = _mm_add_epi64(acc[0], magnitude_sum(_mm_sub_epi8(k.x, k.a)));
    acc[1] = _mm_add_epi64(acc[1], magnitude_sum(_mm_sub_epi8(k.x, k.b)));
    acc[2] = _mm_add_epi64(acc[2], magnitude_sum(_mm_sub_epi8(k.x, average_predict(k))));
    acc[3] = _mm_add_epi64(acc[3], magnitude_sum(_mm_sub_epi8(k.x, paeth_predict(k))));
  }
  for (int f = 0; f < 4; ++f) sums[f] += horizontal(acc[f]);
  return i;
}

template <int kKind>
std::size_t write_simd_kind(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t len, std::uint8_t* out) {
  std::size_t i = kBpp;
  for (; i + 16 <= len; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), filter_block<kKind>(load_block(prev, cur, i)));
  return i;
}

std::size_t write_simd(int kind, const std::uint8_t* prev, const std::uint8_t* cur, std::size_t len,
                       std::uint8_t* out) {
  switch (kind) {
    case kSub: return write_simd_kind<kSub>(prev, cur, len, out);
    case kUp: return write_simd_kind<kUp>(prev, cur, len, out);
    case kAverage: return write_simd_kind<kAverage>(prev, cur, len, out);
    default: return write_simd_kind<kPaeth>(prev, cur, len, out);
  }
}
#endif

void filter_row(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t len, std::uint8_t* out,
                FilterPath path) {
  std::array<std::uint64_t, 4> sums{};
  std::size_t head = len < kBpp ? len : kBpp;
  add_sums_scalar(prev, cur, 0, head, sums);
  std::size_t done = head;
#if defined(__SSE2__)
  if (path == FilterPath::simd && len > kBpp) done = add_sums_simd(prev, cur, len, sums);
#else
  (void)path;
#endif
  add_sums_scalar(prev, cur, done, len, sums);

  int best = kSub;
  for (int kind = kUp; kind <= kPaeth; ++kind)
    if (sums[kind - 1] < sums[best - 1]) best = kind;

  out[0] = static_cast<std::uint8_t>(best);
  std::uint8_t* filtered = out + 1;
  write_scalar(best, prev, cur, 0, head, filtered);
  done = head;
#if defined(__SSE2__)
  if (path == FilterPath::simd && len > kBpp) done = write_simd(best, prev, cur, len, filtered);
#endif
  write_scalar(best, prev, cur, done, len, filtered);
}

}  // namespace

FilterPath fastest_filter_path() {
#if defined(__SSE2__)
  return FilterPath::simd;
#else
  return FilterPath::scalar;
#endif
}

void filter_image(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::uint8_t* out,
                  FilterPath path) {
  const std::size_t len = static_cast<std::size_t>(width) * kBpp;
  const std::vector<std::uint8_t> zero_row(len, 0);
  // Rows depend only on the unfiltered row above, so bands of rows filter independently.
  auto band = [&](std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t y = first; y < end; ++y) {
      const std::uint8_t* prev = y == 0 ? zero_row.data() : pixels + (y - 1) * len;
      filter_row(prev, pixels + y * len, len, out + y * (len + 1), path);
    }
  };
  constexpr std::size_t kBytesPerThread = std::size_t{4} << 20;
  std::size_t threads = std::min<std::size_t>({kMaxThreads, len * height / kBytesPerThread + 1, height});
  std::vector<std::thread> workers;
  const std::uint32_t rows_each = static_cast<std::uint32_t>((height + threads - 1) / threads);
  for (std::size_t t = 1; t < threads; ++t) {
    std::uint32_t first = static_cast<std::uint32_t>(t) * rows_each;
    if (first >= height) break;
    std::uint32_t end = std::min(height, first + rows_each);
    workers.emplace_back(band, first, end);
  }
  band(0, std::min(height, rows_each));
  for (std::thread& worker : workers) worker.join();
}

}  // namespace pictavo::png
