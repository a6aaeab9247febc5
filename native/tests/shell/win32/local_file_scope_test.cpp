#include "shell/win32/local_file_scope.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/utf8_path.h"

namespace pictavo::shell::win32 {
namespace {

namespace fs = std::filesystem;

// The URL path the page script's file_url gives for a path: "/" and each character outside
// encodeURIComponent's unreserved set as %XX of its UTF-8 bytes ('/' kept as it is).
std::string url_path_of(const std::string& utf8_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "/";
  for (unsigned char c : utf8_path) {
    if (std::isalnum(c) || std::string_view("-_.!~*'()/").find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

std::string url_path_of(const fs::path& path) { return url_path_of(utf8_from_path(path)); }

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class LocalFileScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / path_from_utf8("pictavo-scope-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(base_);
    root_ = base_ / path_from_utf8("cach\xc3\xa9");  // a name outside the ANSI code page's ASCII
    fs::create_directories(root_ / "frames");
    write_file(root_ / "frames" / "capture-1.bmp", "BM-frame");
    write_file(base_ / "settings.json", "{\"secret\":1}");
  }
  void TearDown() override { fs::remove_all(base_); }

  fs::path base_, root_;
};

TEST_F(LocalFileScopeTest, AFileBelowTheCacheFolderIsReadFromItsOpenedHandle) {
  const fs::path frame = root_ / "frames" / "capture-1.bmp";
  // As the core hands it over (backslashes) and in the generic form (slashes).
  const std::u8string generic = frame.generic_u8string();
  for (const std::string& url : {url_path_of(frame), url_path_of(std::string(generic.begin(), generic.end()))}) {
    SCOPED_TRACE(url);
    LocalFile file = open_local_file(url, root_);
    ASSERT_TRUE(file.allowed);
    EXPECT_EQ(file.bytes, "BM-frame");
    EXPECT_EQ(file.name, "capture-1.bmp");
  }
  // Windows compares names without regard to case.
  std::string upper = utf8_from_path(frame);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(open_local_file(url_path_of(upper), root_).allowed);
}

TEST_F(LocalFileScopeTest, RefusalsTellAMissingFileFromOneOutsideTheScope) {
  struct Case {
    const char* name;
    std::string url;
    LocalFileRefusal refusal;
  };
  const std::string frames = url_path_of(root_ / "frames");
  const Case cases[] = {
      {"missing file inside", url_path_of(root_ / "frames" / "gone.bmp"), LocalFileRefusal::not_found},
      {"a folder", frames, LocalFileRefusal::not_found},
      {"the settings file beside the cache folder", url_path_of(base_ / "settings.json"),
       LocalFileRefusal::outside_scope},
      {"the cache folder itself", url_path_of(root_), LocalFileRefusal::outside_scope},
      {"encoded backslashes climbing out", frames + "%5C..%5C..%5Csettings.json", LocalFileRefusal::outside_scope},
      {"slashes climbing out", frames + "/../../settings.json", LocalFileRefusal::outside_scope},
      {"an alternate data stream", url_path_of(root_ / "frames" / "capture-1.bmp") + "%3Ahidden",
       LocalFileRefusal::outside_scope},
      {"a trailing dot", url_path_of(root_ / "frames" / "capture-1.bmp") + ".", LocalFileRefusal::outside_scope},
      {"a sibling that shares the folder's prefix", url_path_of(base_ / path_from_utf8("cach\xc3\xa9-other") / "a"),
       LocalFileRefusal::outside_scope},
      {"a relative path", "frames/capture-1.bmp", LocalFileRefusal::outside_scope},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalFile file = open_local_file(c.url, root_);
    EXPECT_FALSE(file.allowed);
    EXPECT_EQ(file.refusal, c.refusal);
    EXPECT_TRUE(file.bytes.empty());
  }
}

TEST_F(LocalFileScopeTest, ALinkBelowTheCacheFolderThatLeadsOutIsRefused) {
  const fs::path link = root_ / "frames" / "leak.bmp";
  const fs::path target = base_ / "settings.json";
  // Wine 8 answers success and makes nothing; Windows needs developer mode or the privilege.
  if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
      GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no working symbolic link can be made here";
  }
  // The name is inside; the file it opens is not.
  LocalFile file = open_local_file(url_path_of(link), root_);
  EXPECT_FALSE(file.allowed);
  EXPECT_EQ(file.refusal, LocalFileRefusal::outside_scope);
  EXPECT_TRUE(file.bytes.empty());
}

}  // namespace
}  // namespace pictavo::shell::win32
