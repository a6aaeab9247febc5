#include "capture/tool_names.h"

#include <algorithm>
#include <array>

namespace pictavo {

bool is_tool_name(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kTools{"variable", "region", "window", "full", "color", "magnifier"};
  return std::find(kTools.begin(), kTools.end(), name) != kTools.end();
}

}  // namespace pictavo
