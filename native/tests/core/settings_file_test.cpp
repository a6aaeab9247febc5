#include <gtest/gtest.h>

#include "core/settings_file.h"
#include "core/settings_json.h"
#include "test_support.h"

namespace pictavo {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

struct LoadFixture {
  TempDir dir;
  shell::memory::MemoryApp app;
  std::filesystem::path file = dir.path() / "cfg" / "settings.json";
  LoadFixture() { app.config_folder = dir.path() / "cfg"; }
};

struct MigrationRow {
  const char* file;  // nullptr: no file
  std::uint32_t loaded_thickness;
  bool written;
};

TEST(LoadSettings, MigrationTable) {
  const MigrationRow rows[] = {
      {nullptr, 78, true},
      {"{}", 78, true},
      {R"({"ruler_thickness":300})", 150, true},
      {R"({"ruler_thickness":400})", 180, true},
      {R"({"ruler_thickness":161})", 80, true},
      {R"({"ruler_thickness":100})", 78, true},
      {R"({"ruler_thickness":0})", 78, true},
      {R"({"ruler_thickness":60,"ruler_compacted":true,"ruler_readout_fit":false})", 78, true},
      {R"({"ruler_thickness":100,"ruler_compacted":true,"ruler_readout_fit":false})", 100, true},
      {R"({"ruler_thickness":60,"ruler_compacted":true,"ruler_readout_fit":true})", 60, false},
      {R"({"ruler_thickness":300,"ruler_compacted":false,"ruler_readout_fit":true})", 150, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file ? row.file : "no file");
    LoadFixture f;
    if (row.file) write_file(f.file, row.file);
    Settings loaded = load_settings(f.app);
    EXPECT_EQ(loaded.ruler_thickness, row.loaded_thickness);
    EXPECT_TRUE(loaded.ruler_compacted);
    EXPECT_TRUE(loaded.ruler_readout_fit);
    std::string after = std::filesystem::exists(f.file) ? read_file(f.file) : "";
    if (row.written) {
      auto stored = deserialize_settings(after);
      ASSERT_TRUE(stored.ok());
      EXPECT_EQ(*stored, loaded);
    } else {
      EXPECT_EQ(after, row.file);  // the file keeps 300 and the false marker
    }
  }
}

TEST(LoadSettings, FirstStartWritesCompleteDefaultsAndSecondStartReadsThemUnchanged) {
  LoadFixture f;
  Settings first = load_settings(f.app);
  std::string written = read_file(f.file);
  Settings expected = default_settings();
  expected.ruler_thickness = 78;
  expected.ruler_compacted = true;
  expected.ruler_readout_fit = true;
  EXPECT_EQ(first, expected);
  EXPECT_NE(written.find("\"ruler_ppi\": 96.0,"), std::string::npos);
  EXPECT_NE(written.find("\"last_save_dir\": null\n}"), std::string::npos);
  EXPECT_EQ(written.back(), '}');

  auto modified = std::filesystem::last_write_time(f.file);
  EXPECT_EQ(load_settings(f.app), expected);
  EXPECT_EQ(read_file(f.file), written);
  EXPECT_EQ(std::filesystem::last_write_time(f.file), modified);
}

TEST(LoadSettings, UnknownKeysAreDroppedAtTheNextWrite) {
  LoadFixture f;
  write_file(f.file, R"({"language":"nl","legacy":{"a":[1,2]}})");
  Settings loaded = load_settings(f.app);
  EXPECT_EQ(loaded.language, "nl");
  EXPECT_EQ(read_file(f.file).find("legacy"), std::string::npos);
}

TEST(LoadSettings, UnparsableFileIsKeptAsideAndDefaultsAreUsed) {
  LoadFixture f;
  const std::string broken = R"({"language":"nl","selection_width":440.5})";
  write_file(f.file, broken);
  Settings loaded = load_settings(f.app);
  EXPECT_EQ(loaded.language, "en");
  EXPECT_EQ(loaded.selection_width, 440u);

  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(f.dir.path() / "cfg")) {
    if (entry.path().filename().string().rfind("settings.json.bad-", 0) == 0) {
      ++kept;
      EXPECT_EQ(read_file(entry.path()), broken);
    }
  }
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(deserialize_settings(read_file(f.file)).ok());
}

TEST(LoadSettings, NoConfigFolderUsesTheWorkingFolder) {
  shell::memory::MemoryApp app;  // config_folder unset: the shell cannot determine it
  EXPECT_EQ(settings_path(app), std::filesystem::path(".") / "settings.json");
}

TEST(SaveSettings, UnwritableFolderAnswersTheSystemTextAndLoadStillWorks) {
  LoadFixture f;
  write_file(f.dir.path() / "plain-file", "x");
  f.app.config_folder = f.dir.path() / "plain-file" / "cfg";
  Settings loaded = load_settings(f.app);  // the write at load fails silently
  EXPECT_EQ(loaded.ruler_thickness, 78u);
  auto saved = save_settings(f.app, loaded);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "Not a directory (os error 20)");
}

TEST(SaveSettings, FailedWriteLeavesTheOldFileWhole) {
  LoadFixture f;
  Settings s = default_settings();
  ASSERT_TRUE(save_settings(f.app, s).ok());
  std::string before = read_file(f.file);
  s.last_save_dir = "\xff";
  EXPECT_EQ(save_settings(f.app, s).error(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(read_file(f.file), before);
  EXPECT_FALSE(std::filesystem::exists(f.file.string() + ".tmp"));
}

}  // namespace
}  // namespace pictavo
