/*
 * Checks promotion of the program's stored tray entries. program_paths_match folds the case of
 * ASCII letters only. promote_tray_icon reads the process path first, then opens the stored
 * entries, writes each one whose program matches, and says whether any matched. The first failed
 * write ends the pass with its error. retry_tray_promotion makes up to twelve tries with a 250 ms
 * pause after each miss. After a success it hides the tray icon, pauses 80 ms and shows it again,
 * when an icon exists. The fakes count opens and writes per entry.
 */
#include "tray/promotion.h"

#include <gtest/gtest.h>

#include "core/window_management.h"
#include "tray/shortcut_fixture.h"

namespace pictavo {
namespace {

using std::chrono::milliseconds;
using testing::FakeTrayEntry;
using testing::ShortcutFixture;

// The entries naming this path are the ones promoted, so it matches the path the fixture's process
// reports.
constexpr const char* kProgram = "C:\\Tools\\app.exe";

TEST(ProgramPathsMatch, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(program_paths_match(kProgram, kProgram));
  EXPECT_TRUE(program_paths_match(kProgram, "c:\\tools\\APP.EXE"));
  // A trailing space or a short-name form is a different path; nothing is trimmed or resolved.
  EXPECT_FALSE(program_paths_match(kProgram, "C:\\Tools\\app.exe "));
  EXPECT_FALSE(program_paths_match(kProgram, "C:\\TOOLS~1\\app.exe"));
  EXPECT_FALSE(program_paths_match("C:\\\xc3\xa9\\a.exe", "C:\\\xc3\x89\\a.exe"));  // é and É
  // These two bytes differ by the same 0x20 as a letter pair, but they are not letters, so they
  // are not folded.
  EXPECT_FALSE(program_paths_match("C:\\a[.exe", "C:\\a{.exe"));                    // [ and { are 0x20 apart too
  EXPECT_TRUE(program_paths_match("", ""));
}

TEST(PromoteTrayIcon, PromotesEveryMatchingEntryAndSkipsTheRest) {
  ShortcutFixture f;
  auto& entries = f.fakes.tray_icons->entries;
  // The case-changed path is written. The entry that cannot be opened and the one naming no
  // program are skipped without failing the pass.
  entries = {
      FakeTrayEntry{"C:\\Other\\other.exe"},
      FakeTrayEntry{"c:\\tools\\APP.EXE"},
      FakeTrayEntry{kProgram, true},  // cannot be opened
      FakeTrayEntry{std::nullopt},    // names no program
      FakeTrayEntry{kProgram},
  };
  auto promoted = promote_tray_icon(f.app);
  ASSERT_TRUE(promoted) << promoted.error();
  EXPECT_TRUE(*promoted);
  std::vector<int> writes;
  for (const auto& entry : entries) writes.push_back(entry.writes);
  // The result is true because at least one entry matched.
  EXPECT_EQ(writes, (std::vector<int>{0, 1, 0, 0, 1}));
}

TEST(PromoteTrayIcon, NothingMatchingIsNo) {
  ShortcutFixture f;
  // No match is a plain false answer, not an error.
  f.fakes.tray_icons->entries = {FakeTrayEntry{"C:\\Tools\\app2.exe"}};
  auto promoted = promote_tray_icon(f.app);
  ASSERT_TRUE(promoted);
  EXPECT_FALSE(*promoted);
}

TEST(PromoteTrayIcon, TheFirstFailedWriteEndsThePass) {
  ShortcutFixture f;
  auto& entries = f.fakes.tray_icons->entries;
  // The third field makes this entry's write fail. The first write stays done and the third entry
  // is never written.
  entries = {FakeTrayEntry{kProgram}, FakeTrayEntry{kProgram, false, true}, FakeTrayEntry{kProgram}};
  auto promoted = promote_tray_icon(f.app);
  ASSERT_FALSE(promoted);
  EXPECT_EQ(promoted.error(), "Access is denied. (os error 5)");
  EXPECT_EQ(entries[0].writes, 1);
  EXPECT_EQ(entries[2].writes, 0);
}

TEST(PromoteTrayIcon, MissingEntriesOrProgramPathAreErrors) {
  ShortcutFixture f;
  f.fakes.tray_icons->open_error = "No such file or directory (os error 2)";
  EXPECT_EQ(promote_tray_icon(f.app).error(), "No such file or directory (os error 2)");
  // The process path is read before the entries are opened. This second call fails before opening
  // anything, so opens stays at 1 from the first call.
  f.fakes.process->path = make_error("Permission denied (os error 13)");
  EXPECT_EQ(promote_tray_icon(f.app).error(), "Permission denied (os error 13)");
  EXPECT_EQ(f.fakes.tray_icons->opens, 1);  // the path is read first
}

struct RetryFixture : ShortcutFixture {
  std::vector<long> pauses;
  // Records each pause in the app log as well, so its order against the tray calls shows.
  Pause pause = [this](milliseconds span) {
    pauses.push_back(static_cast<long>(span.count()));
    app.record("pause " + std::to_string(span.count()));
  };
  // Creates kTrayId, so the retry has an icon to hide and show.
  RetryFixture() { (void)app.create_tray(shell::TraySpec{kTrayId, {}, "Pictavo", {}, {}, {}}); }
};

TEST(RetryTrayPromotion, WithoutEntriesMakesTwelveTriesAndLeavesTheIconAlone) {
  RetryFixture f;
  f.fakes.tray_icons->open_error = "No such file or directory (os error 2)";
  retry_tray_promotion(f.app, f.pause);
  EXPECT_EQ(f.fakes.tray_icons->opens, 12);
  // A 250 ms pause follows every try, including the twelfth.
  EXPECT_EQ(f.pauses, std::vector<long>(12, 250));
  // No line may start with "tray: ", since a failed promotion leaves the icon alone.
  for (const auto& entry : f.app.log) EXPECT_EQ(entry.rfind("tray: ", 0), std::string::npos) << entry;
}

TEST(RetryTrayPromotion, AFirstTryThatPromotesHidesAndShowsTheIconOnceAndStops) {
  RetryFixture f;
  f.fakes.tray_icons->entries = {FakeTrayEntry{kProgram}};
  retry_tray_promotion(f.app, f.pause);
  EXPECT_EQ(f.fakes.tray_icons->opens, 1);
  EXPECT_EQ(f.fakes.tray_icons->entries[0].writes, 1);
  // Skips the create_tray line written by the fixture's constructor.
  std::vector<std::string> after_create(f.app.log.begin() + 1, f.app.log.end());
  EXPECT_EQ(after_create, (std::vector<std::string>{"tray: set_visible off", "pause 80", "tray: set_visible on"}));
}

TEST(RetryTrayPromotion, AnEntryThatAppearsLaterIsPromotedOnThatTry) {
  RetryFixture f;
  // Called before each open with its number. Open 1 fails, open 2 opens an empty list, which
  // counts as a miss, and open 3 finds a case-changed match.
  f.fakes.tray_icons->before_open = [&f](int open) {
    if (open == 3) f.fakes.tray_icons->entries = {FakeTrayEntry{"c:\\TOOLS\\app.exe"}};
    if (open == 2) f.fakes.tray_icons->open_error.reset();
  };
  f.fakes.tray_icons->open_error = "not yet";
  retry_tray_promotion(f.app, f.pause);
  EXPECT_EQ(f.fakes.tray_icons->opens, 3);
  EXPECT_EQ(f.pauses, (std::vector<long>{250, 250, 80}));
}

TEST(RetryTrayPromotion, WithoutATrayIconItEndsAfterThePromotion) {
  ShortcutFixture f;
  f.fakes.tray_icons->entries = {FakeTrayEntry{kProgram}};
  std::vector<long> pauses;
  // ShortcutFixture creates no tray icon, so after a success no pause is taken at all.
  retry_tray_promotion(f.app, [&](milliseconds span) { pauses.push_back(static_cast<long>(span.count())); });
  EXPECT_EQ(f.fakes.tray_icons->opens, 1);
  EXPECT_TRUE(pauses.empty());
}

}  // namespace
}  // namespace pictavo
