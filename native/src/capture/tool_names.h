#pragma once
#include <string_view>

namespace pictavo {

inline constexpr std::string_view kFullScreenTool = "full";

// The capture tools of the tool table (not the ruler), compared byte for byte.
bool is_tool_name(std::string_view name);

}  // namespace pictavo
