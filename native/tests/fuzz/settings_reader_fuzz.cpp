// Any bytes given to the settings reader either give a record or a clean refusal; a record must
// survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto settings = pictavo::deserialize_settings(text);
  if (!settings) return 0;
  auto written = pictavo::serialize_settings_pretty(*settings);
  if (!written) return 0;  // only a path that is not UTF-8, which the reader cannot produce
  auto again = pictavo::deserialize_settings(*written);
  if (!again || !(*again == *settings)) std::abort();
  auto compact = pictavo::serialize_settings(*settings);
  if (!compact || !pictavo::deserialize_settings(*compact)) std::abort();
  return 0;
}
