#include <windows.h>
// after windows.h
#include <bcrypt.h>

#include <cstdint>
#include <stdexcept>

#include "support/sha256.h"

namespace pictavo::testing {

std::string sha256_hex(const void* data, std::size_t size) {
  std::uint8_t digest[32] = {};
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
    throw std::runtime_error("no SHA-256 provider");
  }
  NTSTATUS status = ::BCryptHash(algorithm, nullptr, 0, static_cast<PUCHAR>(const_cast<void*>(data)),
                                 static_cast<ULONG>(size), digest, sizeof digest);
  ::BCryptCloseAlgorithmProvider(algorithm, 0);
  if (status != 0) throw std::runtime_error("BCryptHash failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : digest) {
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 15]);
  }
  return hex;
}

}  // namespace pictavo::testing
