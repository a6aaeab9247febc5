#include "base/utf8_path.h"

namespace pictavo {

std::filesystem::path path_from_utf8(std::string_view text) {
  std::u8string units(text.size(), u8'\0');
  for (std::size_t i = 0; i < text.size(); ++i) units[i] = static_cast<char8_t>(text[i]);
  return std::filesystem::path(units);
}

std::string utf8_from_path(const std::filesystem::path& path) {
  const std::u8string units = path.u8string();
  return std::string(units.begin(), units.end());
}

}  // namespace pictavo
