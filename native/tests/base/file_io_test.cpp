#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/file_io.h"
#include "base/utf8_path.h"

namespace pictavo {
namespace {

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("pictavo-file-io-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(FileIo, WrittenBytesReadBackWholeUnderAnyName) {
  const std::string bytes("a\0b\r\n\xff end", 10);
  for (const auto& name : {path_from_utf8("plain.bin"), path_from_utf8("Ünïcødé 写真.bin")}) {
    ASSERT_TRUE(write_file(folder_ / name, bytes).ok());
    auto read = read_file(folder_ / name);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, bytes);
  }
  // Writing again replaces the content instead of adding to it.
  ASSERT_TRUE(write_file(folder_ / "plain.bin", "x").ok());
  EXPECT_EQ(*read_file(folder_ / "plain.bin"), "x");
}

TEST_F(FileIo, FailuresCarryTheSystemText) {
  std::filesystem::create_directory(folder_ / "taken");
  EXPECT_EQ(read_file(folder_ / "missing").error(), "No such file or directory (os error 2)");
  EXPECT_EQ(write_file(folder_ / "missing" / "x", "x").error(), "No such file or directory (os error 2)");
  EXPECT_EQ(write_file(folder_ / "taken", "x").error(), "Is a directory (os error 21)");
}

TEST_F(FileIo, OutputFileReportsAFailingWriteAtThatWrite) {
  auto file = OutputFile::create("/dev/full");
  ASSERT_TRUE(file.ok()) << file.error();
  Status written = file->write("x", 1);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "No space left on device (os error 28)");
  EXPECT_TRUE(file->close().ok());
}

}  // namespace
}  // namespace pictavo
