#include <gtest/gtest.h>

#include "base/utf8_path.h"

namespace pictavo {
namespace {

TEST(Utf8Path, TextsCrossIntoPathsAndBackUnchanged) {
  const char* const texts[] = {"", "plain/folder", "Bilder/Ünïcødé 写真/😀.png", "/tmp/ spaced /"};
  for (const char* text : texts) {
    const std::filesystem::path path = path_from_utf8(text);
    EXPECT_EQ(utf8_from_path(path), text);
  }
  // The path holds the named characters, whatever the platform's own form of them is.
  EXPECT_EQ(path_from_utf8("Bilder/Ünïcødé"), std::filesystem::path(u8"Bilder/Ünïcødé"));
  const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(utf8_from_path(std::filesystem::path(u8"写真") / u8"é.png"), "写真" + separator + "é.png");
}

}  // namespace
}  // namespace pictavo
