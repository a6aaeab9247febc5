#include "shell/protocol/local_file_path.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/utf8_path.h"

namespace pictavo::shell::protocol {
namespace {

using Segments = std::vector<std::string>;

TEST(LocalFilePath, NamesTheDecodedSegmentsBelowTheRoot) {
  const std::filesystem::path root = "/home/u/.cache/app.pictavo.Pictavo";
  struct Case {
    const char* url_path;
    Segments below;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"/home/u/.cache/app.pictavo.Pictavo/frames/capture%201.bmp", {"frames", "capture 1.bmp"}},
           {"/home/u/.cache/app.pictavo.Pictavo/top.png", {"top.png"}},
           {"/home/u/.cache/app.pictavo.Pictavo/a%2Eb/%7Ex", {"a.b", "~x"}},  // escapes of either case
           {"/home/u/.cache/app.pictavo.Pictavo/%2e%2e.png", {"...png"}},     // dots inside a name are a name
       }) {
    auto got = local_path_below(c.url_path, root);
    ASSERT_TRUE(got.has_value()) << c.url_path;
    EXPECT_EQ(*got, c.below) << c.url_path;
  }
}

TEST(LocalFilePath, RefusesWhatCouldLeadElsewhere) {
  const std::string c = "/home/u/.cache/app.pictavo.Pictavo";
  for (const std::string& path : std::initializer_list<std::string>{
           "/home/u/.config/app.pictavo.Pictavo/settings.json",  // another folder
           c + "/../../.config/settings.json",                   // climbing out
           c + "/frames/%2e%2e/%2E%2E/x.bmp",                    // encoded dots
           c + "/frames/./x.bmp",                                // a dot segment
           c + "%2Fframes%2Fx.bmp",                              // encoded separators
           c + "/frames%2f..%2f..%2fx",
           c + "//frames/x.bmp",    // doubled separator
           c + "/frames/x.bmp/",    // trailing separator
           c + "/frames/x%00.bmp",  // encoded NUL
           c + "/frames/x%2",       // broken escapes
           c + "/frames/x%zz",
           c + "X/sibling.txt",  // a sibling sharing the prefix
           c,                    // the folder itself
           c + "/",
           "frames/x.bmp",  // relative
           "/",
           "",
       }) {
    EXPECT_FALSE(local_path_below(path, c).has_value()) << path;
  }
}

TEST(LocalFilePath, ARootWithNonAsciiNamesMatchesItsUtf8Segments) {
  auto got =
      local_path_below("/home/J%C3%BCrgen/.cache/%E5%86%99/frames/a.bmp", path_from_utf8("/home/Jürgen/.cache/写"));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, (Segments{"frames", "a.bmp"}));
}

TEST(LocalFilePath, ARootGivenWithATrailingSeparatorIsTheSameRoot) {
  auto got = local_path_below("/cache/app/frames/a.bmp", "/cache/app/");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, (Segments{"frames", "a.bmp"}));
}

}  // namespace
}  // namespace pictavo::shell::protocol
