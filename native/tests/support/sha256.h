#pragma once
// SHA-256 of a byte range as lower-case hex, from the platform's own implementation (GLib on
// Linux, CNG on Windows), so that fixed hashes check outputs bit for bit on both.
#include <cstddef>
#include <string>

namespace pictavo::testing {

std::string sha256_hex(const void* data, std::size_t size);

}  // namespace pictavo::testing
