#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>
#include <vector>

#include "base/durable_file.h"
#include "base/file_io.h"
#include "base/os_error_text.h"
#include "base/windows/unique_handle.h"
#include "scratch_folder.h"

namespace pictavo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string content_of(const fs::path& file) {
  auto read = read_file(file);
  return read.ok() ? *read : "<" + read.error() + ">";
}

TEST(DurableWrite, CreatesAndReplacesLeavingNoTemporary) {
  testing::ScratchFolder folder("durable");
  const fs::path file = folder.path() / "settings.json";
  ASSERT_TRUE(replace_file(file, "one").ok());
  EXPECT_EQ(content_of(file), "one");
  const std::string longer(100000, 'x');
  ASSERT_TRUE(replace_file(file, longer).ok());
  EXPECT_EQ(content_of(file), longer);
  ASSERT_TRUE(replace_file(file, "").ok());
  EXPECT_EQ(content_of(file), "");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"});
}

TEST(DurableWrite, KeepsTheOldFileWhenTheReplacementFails) {
  testing::ScratchFolder folder("durable-fail");
  const fs::path file = folder.path() / "settings.json";
  ASSERT_TRUE(replace_file(file, "old").ok());
  {
    // Another program holds the file open without letting it be deleted or renamed over.
    windows::UniqueKernelHandle holder(
        ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.valid());
    Status replaced = replace_file(file, "new");
    ASSERT_FALSE(replaced.ok());
    EXPECT_TRUE(std::regex_match(replaced.error(), std::regex(R"([^\r\n]+ \(os error [0-9]+\))"))) << replaced.error();
  }
  EXPECT_EQ(content_of(file), "old");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"});

  // A folder that does not exist: the system's text for it.
  Status missing = replace_file(folder.path() / "gone" / "settings.json", "x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), system_error_text(ERROR_PATH_NOT_FOUND));
}

TEST(DurableWrite, ReadOnlyFilesAreNotWritable) {
  testing::ScratchFolder folder("durable-readonly");
  const fs::path file = folder.path() / "settings.json";
  EXPECT_TRUE(check_writable(file).ok());  // missing: it may be created
  ASSERT_TRUE(replace_file(file, "kept").ok());
  EXPECT_TRUE(check_writable(file).ok());
  ASSERT_NE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  Status writable = check_writable(file);
  ASSERT_FALSE(writable.ok());
  EXPECT_EQ(writable.error(), system_error_text(ERROR_ACCESS_DENIED));
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SmallFileRead, OnlyARegularFileWithinTheLimitGivesItsText) {
  testing::ScratchFolder folder("small-read");
  const fs::path file = folder.path() / "settings.json";
  EXPECT_EQ(read_small_file(file, 10).kind, FileRead::Kind::missing);
  EXPECT_EQ(read_small_file(folder.path() / "no" / "settings.json", 10).kind, FileRead::Kind::missing);
  ASSERT_TRUE(write_file(file, "0123456789").ok());
  FileRead read = read_small_file(file, 10);
  EXPECT_EQ(read.kind, FileRead::Kind::text);
  EXPECT_EQ(read.text, "0123456789");
  EXPECT_EQ(read_small_file(file, 9).kind, FileRead::Kind::unusable);
  fs::create_directory(folder.path() / "folder");
  EXPECT_EQ(read_small_file(folder.path() / "folder", 10).kind, FileRead::Kind::unusable);
  EXPECT_EQ(read_small_file(L"\\\\.\\NUL", 10).kind, FileRead::Kind::unusable);
}

TEST(SetAside, MovesTheFileToAFreeNameAndReplacesNothing) {
  testing::ScratchFolder folder("set-aside");
  const fs::path file = folder.path() / "settings.json";
  ASSERT_TRUE(write_file(file, "first").ok());
  auto first = set_aside(file, 1700000000);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->filename(), "settings.json.bad-1700000000");
  ASSERT_TRUE(write_file(file, "second").ok());
  auto second = set_aside(file, 1700000000);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(second->filename(), "settings.json.bad-1700000000-1");
  EXPECT_EQ(content_of(*first), "first");
  EXPECT_EQ(content_of(*second), "second");
  EXPECT_FALSE(fs::exists(file));
  auto missing = set_aside(file, 1);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), system_error_text(ERROR_FILE_NOT_FOUND));
}

TEST(StaleTemporaries, OnlyOurOwnTemporaryFilesAreRemoved) {
  testing::ScratchFolder folder("stale");
  const fs::path file = folder.path() / "settings.json";
  for (const char* name :
       {"settings.json", "settings.json.tmp-abcdefghijkl", "settings.json.tmp-short", "other.json.tmp-abcdefghijkl"}) {
    ASSERT_TRUE(write_file(folder.path() / name, "x").ok());
  }
  fs::create_directory(folder.path() / "settings.json.tmp-folder12345");
  remove_stale_temporaries(file);
  EXPECT_EQ(names_in(folder.path()),
            (std::vector<std::string>{"other.json.tmp-abcdefghijkl", "settings.json", "settings.json.tmp-folder12345",
                                      "settings.json.tmp-short"}));
}

}  // namespace
}  // namespace pictavo
