#include <glib.h>

#include "support/sha256.h"

namespace pictavo::testing {

std::string sha256_hex(const void* data, std::size_t size) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, static_cast<const guchar*>(data), static_cast<gssize>(size));
  std::string hex = g_checksum_get_string(sum);
  g_checksum_free(sum);
  return hex;
}

}  // namespace pictavo::testing
