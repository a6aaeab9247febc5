#include "shell/linux/local_file_scope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pictavo::shell::gtk {
namespace {

namespace fs = std::filesystem;

class LocalFileScope : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pictavo-scope-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    cache_ = base_ / "cache" / "app.pictavo.Pictavo";
    fs::create_directories(cache_ / "frames");
    fs::create_directories(base_ / "config");
    write(cache_ / "frames" / "capture 1.bmp");
    write(cache_ / "top.png");
    write(base_ / "config" / "settings.json");
    write(base_ / "cache" / "other.txt");
    fs::create_symlink(base_ / "config" / "settings.json", cache_ / "frames" / "link-out.json");
    fs::create_symlink(base_ / "config", cache_ / "frames" / "dir-out");
    fs::create_symlink(cache_ / "top.png", cache_ / "frames" / "link-in.png");
    fs::create_directories(base_ / "cache" / "app.pictavo.PictavoX");
    write(base_ / "cache" / "app.pictavo.PictavoX" / "sibling.txt");
  }
  void TearDown() override { fs::remove_all(base_); }
  static void write(const fs::path& path) { std::ofstream(path) << "x"; }
  LocalFileCheck check(const std::string& url_path) { return check_local_file(url_path, cache_); }

  fs::path base_;
  fs::path cache_;
};

TEST_F(LocalFileScope, ServesFilesAtAnyDepthBelowTheCacheFolder) {
  auto frame = check(cache_.string() + "/frames/capture%201.bmp");
  ASSERT_TRUE(frame.allowed);
  EXPECT_EQ(frame.real_path, fs::canonical(cache_ / "frames" / "capture 1.bmp"));
  EXPECT_TRUE(check(cache_.string() + "/top.png").allowed);
  // A link that stays inside is served as its target.
  auto inside = check(cache_.string() + "/frames/link-in.png");
  ASSERT_TRUE(inside.allowed);
  EXPECT_EQ(inside.real_path, fs::canonical(cache_ / "top.png"));
}

TEST_F(LocalFileScope, RefusesEverythingOutsideIt) {
  std::string c = cache_.string();
  std::string b = base_.string();
  for (const std::string& path : std::initializer_list<std::string>{
           b + "/config/settings.json",                       // the settings file
           c + "/../../config/settings.json",                 // climbing out
           c + "/frames/%2e%2e/%2e%2e/%2e%2e/config/settings.json",  // encoded dots
           c + "/frames/./capture%201.bmp",                   // a dot segment
           c + "/frames/link-out.json",                       // a link that leads out
           c + "/frames/dir-out/settings.json",               // a folder link that leads out
           c + "%2Fframes%2Fcapture%201.bmp",                 // encoded separators
           c + "//frames/capture%201.bmp",                    // doubled separator
           c + "/frames/capture%201.bmp/",                    // trailing separator
           c + "/frames/capture%001.bmp",                     // encoded NUL
           c + "/frames/capture%2",                           // broken escape
           b + "/cache/app.pictavo.PictavoX/sibling.txt",     // a sibling sharing the prefix
           b + "/cache/other.txt",
           c,                                                 // the folder itself
           c + "/frames",                                     // a folder, not a file
           std::string("frames/capture%201.bmp"),             // relative
           std::string(),
       }) {
    EXPECT_FALSE(check(path).allowed) << path;
  }
}

TEST_F(LocalFileScope, TellsAMissingFileInsideFromARefusal) {
  EXPECT_EQ(check(cache_.string() + "/frames/none.bmp").refusal, LocalFileRefusal::not_found);
  EXPECT_EQ(check(base_.string() + "/config/none.json").refusal, LocalFileRefusal::outside_scope);
  EXPECT_EQ(check(cache_.string() + "/frames/dir-out/none.json").refusal, LocalFileRefusal::outside_scope);
}

TEST_F(LocalFileScope, NoCacheFolderMeansNothingIsServed) {
  fs::remove_all(cache_);
  EXPECT_FALSE(check(cache_.string() + "/frames/capture%201.bmp").allowed);
}

}  // namespace
}  // namespace pictavo::shell::gtk
