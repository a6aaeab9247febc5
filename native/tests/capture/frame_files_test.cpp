#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "capture/earlier_frames.h"
#include "capture/frame_files.h"
#include "capture_fixture.h"

namespace pictavo::testing {
namespace {

struct NameCase {
  const char* name;
  std::optional<std::uint32_t> owner;
};

class FrameFileOwner : public ::testing::TestWithParam<NameCase> {};

TEST_P(FrameFileOwner, ReadsTheProcessIdOutOfTheProgramsOwnNamesOnly) {
  EXPECT_EQ(frame_file_owner(GetParam().name), GetParam().owner) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, FrameFileOwner,
    ::testing::Values(NameCase{"capture-4321-1765886400123456789.bmp", 4321},
                      NameCase{"preview-7-1765886400123456789.png", 7},
                      NameCase{"capture-4294967295-0.bmp", 4294967295u},  // the largest id
                      NameCase{"preview-12--5.png", 12},                  // a clock before 1970
                      NameCase{"capture-4294967296-1.bmp", std::nullopt}, NameCase{"capture-1-2.png", std::nullopt},
                      NameCase{"preview-1-2.bmp", std::nullopt}, NameCase{"capture-1-2.bmp.part", std::nullopt},
                      NameCase{"capture-1-2", std::nullopt}, NameCase{"capture--2.bmp", std::nullopt},
                      NameCase{"capture-1-.bmp", std::nullopt}, NameCase{"capture-x-2.bmp", std::nullopt},
                      NameCase{"capture-1-2x.bmp", std::nullopt}, NameCase{"capture-1.bmp", std::nullopt},
                      NameCase{"Capture-1-2.bmp", std::nullopt}, NameCase{"capture-1-2.BMP", std::nullopt},
                      NameCase{"Pictavo_2026-12-16_12-00-00.png", std::nullopt}, NameCase{"", std::nullopt},
                      NameCase{"capture-1-12345678901234567890.bmp", std::nullopt}),
    [](const auto& param_info) {
      std::string name = std::to_string(param_info.index) + "_" + param_info.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(EarlierRunsFrames, OnlyTheProgramsOwnFilesOfOtherProcessesGo) {
  TempDir dir;
  const std::filesystem::path frames = dir.path() / "frames";
  for (const char* name : {"capture-77-1.bmp", "preview-77-2.png", "capture-5-3.bmp", "preview-5-4.png", "notes.txt",
                           "capture-77-1.bmp.old", "preview-77-2.bmp"}) {
    write_file(frames / name, "x");
  }
  write_file(frames / "capture-78-1.bmp" / "capture-79-1.bmp", "below");

  remove_earlier_runs_frames(frames, 5);

  for (const char* gone : {"capture-77-1.bmp", "preview-77-2.png"}) {
    EXPECT_FALSE(std::filesystem::exists(frames / gone)) << gone;
  }
  // This run's, other names, a folder of a matching name and what lies in it.
  for (const char* kept : {"capture-5-3.bmp", "preview-5-4.png", "notes.txt", "capture-77-1.bmp.old",
                           "preview-77-2.bmp", "capture-78-1.bmp/capture-79-1.bmp"}) {
    EXPECT_TRUE(std::filesystem::exists(frames / kept)) << kept;
  }
}

TEST(EarlierRunsFrames, LinksAreNeverFollowedNorRemoved) {
  TempDir dir;
  const std::filesystem::path frames = dir.path() / "frames";
  const std::filesystem::path elsewhere = dir.path() / "elsewhere";
  write_file(elsewhere / "capture-77-1.bmp", "not in the frames folder");
  std::filesystem::create_directories(frames);
  std::error_code error;
  std::filesystem::create_symlink(elsewhere / "capture-77-1.bmp", frames / "capture-80-1.bmp", error);
  if (error) GTEST_SKIP() << "no links here: " << error.message();

  remove_earlier_runs_frames(frames, 5);
  EXPECT_TRUE(std::filesystem::is_symlink(frames / "capture-80-1.bmp"));

  // A frames folder that is itself a link is not looked into.
  std::filesystem::create_directory_symlink(elsewhere, dir.path() / "linked", error);
  ASSERT_FALSE(error) << error.message();
  remove_earlier_runs_frames(dir.path() / "linked", 5);
  EXPECT_EQ(read_file(elsewhere / "capture-77-1.bmp"), "not in the frames folder");
  remove_earlier_runs_frames(dir.path() / "missing", 5);  // no folder, no failure
}

TEST(EarlierRunsFrames, TheStartClearsTheFramesFolderOfTheCacheFolderOnAWorker) {
  CaptureFixture f;
  write_file(f.frames / "capture-77-1.bmp", "x");
  write_file(f.frames / "capture-4321-1.bmp", "x");  // the fake's process id: this run's
  clear_earlier_runs_frames(f.app);
  EXPECT_TRUE(std::filesystem::exists(f.frames / "capture-77-1.bmp")) << "removed on the caller's thread";
  f.app.run_jobs();
  EXPECT_FALSE(std::filesystem::exists(f.frames / "capture-77-1.bmp"));
  EXPECT_TRUE(std::filesystem::exists(f.frames / "capture-4321-1.bmp"));
}

}  // namespace
}  // namespace pictavo::testing
