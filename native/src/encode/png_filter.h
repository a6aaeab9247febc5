#pragma once
// Adaptive PNG row filtering: each row gets whichever of Sub, Up, Average and Paeth leaves the
// smallest sum of absolute values of its bytes read as signed (first one wins a tie).
#include <cstddef>
#include <cstdint>

namespace pictavo::png {

enum class FilterPath { scalar, simd };

// The fastest path this processor runs; both give the same bytes.
FilterPath fastest_filter_path();

// Filters the rows of a top-down RGBA image into out, which holds height * (width * 4 + 1)
// bytes: per row the filter type, then the filtered bytes.
void filter_image(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::uint8_t* out,
                  FilterPath path);

}  // namespace pictavo::png
