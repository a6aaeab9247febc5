#include <gtest/gtest.h>
#include <windows.h>

#include "base/durable_file.h"
#include "base/file_io.h"
#include "base/utf8_path.h"
#include "scratch_folder.h"

namespace pictavo {
namespace {

// A name outside every ANSI code page: a path built from the UTF-8 text by way of the narrow
// string would lose its characters.
TEST(WidePath, NonAsciiNamesFromUtf8AreTheNamesOnDisk) {
  testing::ScratchFolder folder("wide-path");
  const std::filesystem::path name = path_from_utf8("Ünïcødé 写真 😀.json");
  const std::filesystem::path file = folder.path() / name;
  EXPECT_EQ(name.wstring(), L"\u00dcn\u00efc\u00f8d\u00e9 \u5199\u771f \U0001F600.json");

  ASSERT_TRUE(write_file(file, "first").ok());
  EXPECT_EQ(::GetFileAttributesW((folder.path().wstring() + L"\\" + name.wstring()).c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            0u);
  auto read = read_file(file);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, "first");

  ASSERT_TRUE(replace_file(file, "second").ok());
  FileRead small = read_small_file(file, 100);
  ASSERT_EQ(small.kind, FileRead::Kind::text);
  EXPECT_EQ(small.text, "second");

  // The folder lists exactly that one name, spelled as given.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(utf8_from_path(entry.path().filename()));
  }
  EXPECT_EQ(names, std::vector<std::string>{"Ünïcødé 写真 😀.json"});
}

}  // namespace
}  // namespace pictavo
