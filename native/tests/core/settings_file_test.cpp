/*
 * Tests load_settings and save_settings on a real temporary folder. It covers the ruler migration
 * at load, the defaults written at first start, dropped unknown keys, unparsable and hostile files
 * set aside under settings.json.bad- names, crash leftovers, and saves that keep a symlink or the
 * file's mode and owner, or refuse with the system's error text. Most tests plant files, load, and
 * then inspect the folder's names and contents. Tests that need a permission refusal run their
 * body through run_as_ordinary_user.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>

#include "base/durable_file.h"
#include "core/settings_commands.h"
#include "core/settings_file.h"
#include "core/settings_json.h"
#include "test_support.h"
#include "unprivileged.h"

namespace pictavo {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

struct LoadFixture {
  TempDir dir;
  shell::memory::MemoryApp app;
  // The file is only created when a test or a load writes it.
  std::filesystem::path file = dir.path() / "cfg" / "settings.json";
  LoadFixture() { app.config_folder = dir.path() / "cfg"; }
};

struct MigrationRow {
  const char* file;  // nullptr: no file
  std::uint32_t loaded_thickness;
  // Whether the load rewrites the file.
  bool written;
};

TEST(LoadSettings, MigrationTable) {
  // Rows without both markers true are always rewritten. Worked mappings: 300 becomes 150, 400
  // becomes 180, 161 becomes 80, and 100 or 0 become 78. With compacted true but readout_fit
  // false, 60 becomes 78 and 100 stays 100. With both markers true the file is left alone. The
  // last row is migrated to 150 in memory but not written back.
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
    // After any load, both markers are true.
    EXPECT_TRUE(loaded.ruler_compacted);
    EXPECT_TRUE(loaded.ruler_readout_fit);
    // An empty string stands for no file, which only happens in rows that were not written.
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
  // The defaults include ruler_ppi written as 96.0, and last_save_dir written as null as the last
  // key, with nothing after the closing brace.
  EXPECT_NE(written.find("\"ruler_ppi\": 96.0,"), std::string::npos);
  EXPECT_NE(written.find("\"last_save_dir\": null\n}"), std::string::npos);
  EXPECT_EQ(written.back(), '}');

  // The second load must neither change the content nor touch the file's modification time.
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
  // This file lacks the markers, so the load rewrites it, and the unknown "legacy" key is gone
  // from the new text.
  EXPECT_EQ(read_file(f.file).find("legacy"), std::string::npos);
}

TEST(LoadSettings, UnparsableFileIsKeptAsideAndDefaultsAreUsed) {
  LoadFixture f;
  // 440.5 is not a u32, so the whole file is rejected and even its valid "nl" is not used.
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
  // A fresh, parsable file takes the old one's place.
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
  // The error text is the system's message followed by the errno.
  EXPECT_EQ(saved.error(), "Not a directory (os error 20)");
}

TEST(SaveSettings, FailedWriteLeavesTheOldFileWhole) {
  LoadFixture f;
  Settings s = default_settings();
  ASSERT_TRUE(save_settings(f.app, s).ok());
  std::string before = read_file(f.file);
  // A byte that is not valid UTF-8 makes the save fail before the old file is replaced, and no
  // temporary is left beside it.
  s.last_save_dir = "\xff";
  EXPECT_EQ(save_settings(f.app, s).error(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(read_file(f.file), before);
  for (const auto& entry : std::filesystem::directory_iterator(f.file.parent_path())) {
    EXPECT_EQ(entry.path().filename(), "settings.json");
  }
}

namespace fs = std::filesystem;

// Holds both markers, so loading it causes no rewrite.
const char* kSavedNl = R"({"language":"nl","ruler_compacted":true,"ruler_readout_fit":true})";

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions(); }

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The set-aside copies, by name, with what each holds.
std::map<std::string, std::string> set_aside_files(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // symlink_status keeps links, FIFOs and folders under the prefix out of the count.
    if (name.rfind("settings.json.bad-", 0) == 0 && fs::is_regular_file(fs::symlink_status(entry.path()))) {
      found[name] = read_file(entry.path());
    }
  }
  return found;
}

// Files that are no settings file: none may hang the start or be read; each is set aside under
// its own name (a link as a link) and a fresh file is written.
TEST(LoadSettings, HostileFilesAreNeverReadAndAreSetAside) {
  struct Plant {
    const char* name;
    std::function<void(const fs::path&)> plant;
    std::function<void(const fs::path&)> check_aside;  // on the set-aside name
  };
  // Each plant is something a plain read could hang on or misread: endless devices, a FIFO, a
  // folder, a file 2 bytes over kSettingsFileLimit, a dangling link, or trailing bytes after a
  // NUL.
  const Plant plants[] = {
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       [](const fs::path& a) { EXPECT_EQ(fs::read_symlink(a), "/dev/zero"); }},
      {"link to /dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); },
       [](const fs::path& a) { EXPECT_EQ(fs::read_symlink(a), "/dev/urandom"); }},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const fs::path& a) { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(a))); }},
      {"folder", [](const fs::path& p) { fs::create_directories(p / "inner"); },
       [](const fs::path& a) { EXPECT_TRUE(fs::is_directory(a / "inner")); }},
      {"over 1 MiB", [](const fs::path& p) { write_file(p, "[" + std::string(kSettingsFileLimit, ' ') + "]"); },
       [](const fs::path& a) { EXPECT_EQ(fs::file_size(a), kSettingsFileLimit + 2); }},
      {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere/settings.json", p); },
       [](const fs::path& a) { EXPECT_EQ(fs::read_symlink(a), "nowhere/settings.json"); }},
      {"NUL after a valid value",
       [](const fs::path& p) { write_file(p, std::string(kSavedNl) + std::string("\0{\"x\"", 5)); },
       [](const fs::path& a) { EXPECT_EQ(read_file(a), std::string(kSavedNl) + std::string("\0{\"x\"", 5)); }},
  };
  for (const auto& plant : plants) {
    SCOPED_TRACE(plant.name);
    LoadFixture f;
    fs::create_directories(f.file.parent_path());
    plant.plant(f.file);
    Settings loaded = load_settings(f.app);
    EXPECT_EQ(loaded.language, "en");
    // After the load the settings path is a regular file, not the planted link or FIFO.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.file)));
    auto written = deserialize_settings(read_file(f.file));
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, loaded);
    int aside = 0;
    for (const auto& name : names_in(f.file.parent_path())) {
      if (name.rfind("settings.json.bad-", 0) != 0) continue;
      ++aside;
      plant.check_aside(f.file.parent_path() / name);
    }
    // Exactly one set-aside copy per plant, holding the planted thing itself.
    EXPECT_EQ(aside, 1);
  }
}

// Names a save might once have used, planted beside an unreadable file: none is opened or
// followed, and nothing outside the folder changes.
TEST(LoadSettings, PlantedTemporariesAreNeverOpenedOrFollowed) {
  LoadFixture f;
  fs::path outside = f.dir.path() / "notes.txt";
  write_file(outside, "my notes");
  write_file(f.file, "{not json");
  fs::path folder = f.file.parent_path();
  fs::create_symlink(outside, folder / "settings.json.tmp");
  ASSERT_EQ(::mkfifo((folder / "settings.json.tmp-fifo").c_str(), 0600), 0);
  // The two links point outside the folder, so following either one would change or expose
  // notes.txt.
  fs::create_symlink(outside, folder / "settings.json.tmp-aaaaaaaaaaaa");  // the random form
  Settings loaded = load_settings(f.app);
  EXPECT_EQ(loaded.ruler_thickness, 78u);
  EXPECT_EQ(read_file(outside), "my notes");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.file)));
  EXPECT_TRUE(deserialize_settings(read_file(f.file)).ok());
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "settings.json.tmp")));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder / "settings.json.tmp-fifo")));
  // Only the "{not json" file is set aside. The planted links and the FIFO stay where they are.
  EXPECT_EQ(set_aside_files(folder).size(), 1u);
}

TEST(LoadSettings, CrashLeftoversAreRemovedWithoutBeingRead) {
  LoadFixture f;
  write_file(f.file, kSavedNl);
  fs::path leftover = f.file.parent_path() / "settings.json.tmp-0123456789ab";
  write_file(leftover, R"({"language":"de","ruler_compacted":true,"ruler_readout_fit":true})");
  EXPECT_EQ(load_settings(f.app).language, "nl");
  // The random-form leftover is removed, its "de" is never loaded, and the main file is not
  // rewritten.
  EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
  EXPECT_EQ(read_file(f.file), kSavedNl);
}

// An earlier set-aside copy under the name this one would take, as a file or as a folder,
// is kept; the new copy takes a counter.
TEST(LoadSettings, SetAsideNeverReplacesWhatHoldsItsName) {
  for (bool as_folder : {false, true}) {
    SCOPED_TRACE(as_folder ? "folder" : "file");
    LoadFixture f;
    write_file(f.file, "{broken");
    fs::path folder = f.file.parent_path();
    // Names are taken for 31 seconds from now on, so the load cannot find a free plain timestamp
    // name while the test runs.
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Every second the load may see, taken.
    for (auto second = now; second <= now + 30; ++second) {
      fs::path taken = folder / ("settings.json.bad-" + std::to_string(second));
      if (as_folder) {
        fs::create_directories(taken / "kept");
      } else {
        write_file(taken, "earlier copy");
      }
    }
    load_settings(f.app);
    EXPECT_TRUE(deserialize_settings(read_file(f.file)).ok());
    int earlier = 0;
    int broken = 0;
    for (const auto& name : names_in(folder)) {
      fs::path path = folder / name;
      if (name.rfind("settings.json.bad-", 0) != 0) continue;
      if (fs::is_directory(path)) {
        earlier += fs::is_directory(path / "kept") ? 1 : 0;
      } else if (read_file(path) == "earlier copy") {
        ++earlier;
      } else {
        EXPECT_EQ(read_file(path), "{broken");
        // The new copy's name has a second '-' after the prefix, which is the counter.
        EXPECT_NE(name.find('-', std::string("settings.json.bad-").size()), std::string::npos) << name;
        ++broken;
      }
    }
    // All 31 earlier copies are kept, whether file or folder.
    EXPECT_EQ(earlier, 31);
    EXPECT_EQ(broken, 1);
  }
}

TEST(SaveSettings, SymlinkedFileKeepsItsLinkAndItsTargetsMode) {
  LoadFixture f;
  fs::path dotfiles = f.dir.path() / "dotfiles";
  write_file(dotfiles / "settings.json", kSavedNl);
  fs::permissions(dotfiles / "settings.json", fs::perms(0640));
  fs::create_directories(f.file.parent_path());
  // A relative link, so the save must write through it to dotfiles/settings.json.
  fs::create_symlink("../dotfiles/settings.json", f.file);
  Settings loaded = load_settings(f.app);
  EXPECT_EQ(loaded.language, "nl");
  loaded.format = "bmp";
  ASSERT_TRUE(save_settings(f.app, loaded).ok());
  EXPECT_EQ(fs::read_symlink(f.file), "../dotfiles/settings.json");
  EXPECT_EQ(deserialize_settings(read_file(dotfiles / "settings.json"))->format, "bmp");
  EXPECT_EQ(mode_of(dotfiles / "settings.json"), fs::perms(0640));
  // The save leaves no temporary beside the target, and the link still reads the same.
  EXPECT_EQ(names_in(dotfiles), std::set<std::string>{"settings.json"});
}

TEST(SaveSettings, ReplacedFileKeepsItsModeAndOwner) {
  for (unsigned mode : {0600u, 0640u, 0664u}) {
    LoadFixture f;
    write_file(f.file, kSavedNl);
    fs::permissions(f.file, fs::perms(mode));
    // Root saving a user's file leaves it the user's.
    const uid_t owner = ::geteuid() == 0 ? testing::kOrdinaryId : ::geteuid();
    // Passing -1 as the group leaves the group unchanged, so only the owner is set.
    ASSERT_EQ(::lchown(f.file.c_str(), owner, static_cast<gid_t>(-1)), 0);
    ASSERT_TRUE(save_settings(f.app, default_settings()).ok());
    EXPECT_EQ(mode_of(f.file), fs::perms(mode));
    struct stat status {};
    ASSERT_EQ(::stat(f.file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(*deserialize_settings(read_file(f.file)), default_settings());
  }
}

// Read-only for us: read normally, never written, and each change answers the system's text
// while the new value stays in memory. Run as an ordinary user, as root writes any file.
TEST(SaveSettings, ReadOnlyFileIsReadAndRefusedWithTheSystemsText) {
  for (const char* content : {kSavedNl, R"({"language":"nl"})"}) {  // the second one asks for a write at load
    SCOPED_TRACE(content);
    LoadFixture f;
    write_file(f.file, content);
    fs::permissions(f.file, fs::perms(0444));
    // The lambda returns a summary string, so the checks run outside the ordinary-user process.
    std::string outcome = testing::run_as_ordinary_user(f.dir.path(), [&] {
      Settings loaded = load_settings(f.app);
      // Registers the loaded values as the live state that set_format and get_settings work on.
      f.app.register_state<SettingsState>(loaded);
      auto changed = set_format(f.app, "bmp");
      auto live = get_settings(f.app);
      return loaded.language + " | " + (changed ? std::string("saved") : changed.error()) + " | " + live->format;
    });
    // The load reads "nl", the save answers the system's permission text, and the live format is
    // bmp anyway.
    EXPECT_EQ(outcome, "nl | Permission denied (os error 13) | bmp");
    EXPECT_EQ(read_file(f.file), content);
    EXPECT_EQ(mode_of(f.file), fs::perms(0444));
    EXPECT_EQ(names_in(f.file.parent_path()), std::set<std::string>{"settings.json"});
  }
}

// When the unreadable file cannot be moved aside, it stays as it is: the run goes on with the
// defaults and every save answers the error instead of overwriting it.
TEST(SaveSettings, UnreadableFileThatCannotBeSetAsideIsNeverOverwritten) {
  LoadFixture f;
  write_file(f.file, "{\"language\":\"nl\",");  // cut short
  fs::path folder = f.file.parent_path();
  std::string outcome = testing::run_as_ordinary_user(f.dir.path(), [&] {
    fs::permissions(folder, fs::perms(0555));  // no new names in the folder, the file stays writable
    Settings loaded = load_settings(f.app);
    loaded.format = "webp";
    auto saved = save_settings(f.app, loaded);
    return loaded.language + " | " + (saved ? std::string("saved") : saved.error());
  });
  // The folder is given write permission back, so its entries can be removed when the temporary
  // folder is cleaned up.
  fs::permissions(folder, fs::perms(0755));
  // The cut-short file gives the defaults, so "en", and the save is refused rather than replacing
  // the file.
  EXPECT_EQ(outcome, "en | Permission denied (os error 13)");
  EXPECT_EQ(read_file(f.file), "{\"language\":\"nl\",");
  EXPECT_EQ(names_in(folder), std::set<std::string>{"settings.json"});
}

}  // namespace
}  // namespace pictavo
