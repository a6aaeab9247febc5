/*
 * Tests the settings commands against a fixture app. It checks each command's value rules, that
 * the result agrees in the command's answer, the live state and the written file, and when the
 * follow-up steps run and how their failures are answered. The Commands fixture registers
 * FollowUps whose callbacks record every call by name and can be made to fail. This lets a test
 * see whether a follow-up ran, in what order, and whether a value was stored or written when a
 * step failed.
 */
#include <gtest/gtest.h>

#include "core/followups.h"
#include "core/settings_commands.h"
#include "core/settings_file.h"
#include "core/settings_json.h"
#include "test_support.h"

namespace pictavo {
namespace {

using testing::AppFixture;
using testing::read_file;

// An app whose follow-ups record what they were asked and can be made to fail.
struct Commands : AppFixture {
  std::vector<std::string> followups;
  // These flags are set after construction; the lambdas read them when they are called.
  bool tray_fails = false;
  bool autostart_fails = false;

  Commands() {
    app.register_state<FollowUps>(FollowUps{
        .build_tray = [this](shell::App&) -> Status {
          followups.push_back("build_tray");
          if (tray_fails) return make_error("The tray is not available");
          return {};
        },
        .play_capture_sound = [this](shell::App&, const std::string& sound) { followups.push_back("play " + sound); },
        .apply_autostart = [this](shell::App&, bool enabled) -> Status {
          followups.push_back(std::string("autostart ") + (enabled ? "on" : "off"));
          if (autostart_fails) return make_error("Permission denied (os error 13)");
          return {};
        },
    });
  }
  // Only checks that the file exists, not what it holds.
  bool file_written() const { return std::filesystem::exists(settings_file()); }
  // Dereferences the parse result without a check, so it expects the file to exist and to parse.
  Settings file_settings() const { return *deserialize_settings(read_file(settings_file())); }
};

TEST(SettingsCommands, ValueRules) {
  struct Row {
    const char* name;
    std::function<Result<Settings>(shell::App&)> run;
    std::function<void(const Settings&)> check;
  };
  // Examples: format names are stored lowercase. "NL", "de" and "" all end as "en". "Pop" is
  // stored as "shutter". A typed 0 x 100000 is stored as 16 x 16384, while a drawn 5 x 3 is kept
  // as is. A ruler of 100 x 20 is raised to 240 x 44.
  const Row rows[] = {
      // clang-format off
      {"format PNG", [](shell::App& a) { return set_format(a, "PNG"); }, [](const Settings& s) { EXPECT_EQ(s.format, "png"); }},
      {"format WebP", [](shell::App& a) { return set_format(a, "WebP"); }, [](const Settings& s) { EXPECT_EQ(s.format, "webp"); }},
      {"language nl", [](shell::App& a) { return set_language(a, "nl"); }, [](const Settings& s) { EXPECT_EQ(s.language, "nl"); }},
      {"language NL", [](shell::App& a) { return set_language(a, "NL"); }, [](const Settings& s) { EXPECT_EQ(s.language, "en"); }},
      {"language de", [](shell::App& a) { return set_language(a, "de"); }, [](const Settings& s) { EXPECT_EQ(s.language, "en"); }},
      {"language empty", [](shell::App& a) { return set_language(a, ""); }, [](const Settings& s) { EXPECT_EQ(s.language, "en"); }},
      {"sound Pop", [](shell::App& a) { return set_capture_sound(a, "Pop"); }, [](const Settings& s) { EXPECT_EQ(s.capture_sound, "shutter"); }},
      {"sound off", [](shell::App& a) { return set_capture_sound(a, "off"); }, [](const Settings& s) { EXPECT_EQ(s.capture_sound, "off"); }},
      {"selection 0 x 100000", [](shell::App& a) { return store_selection_size(a, 0, 100000, SizeSource::typed); },
       [](const Settings& s) { EXPECT_EQ(s.selection_width, 16u); EXPECT_EQ(s.selection_height, 16384u); }},
      {"selection 16 x 16384", [](shell::App& a) { return store_selection_size(a, 16, 16384, SizeSource::typed); },
       [](const Settings& s) { EXPECT_EQ(s.selection_width, 16u); EXPECT_EQ(s.selection_height, 16384u); }},
      {"stored selection 5 x 3", [](shell::App& a) { return store_selection_size(a, 5, 3, SizeSource::drawn); },
       [](const Settings& s) { EXPECT_EQ(s.selection_width, 5u); EXPECT_EQ(s.selection_height, 3u); }},
      {"ruler horizontal 1000 x 60", [](shell::App& a) { return remember_ruler_size(a, 1000, 60); },
       [](const Settings& s) { EXPECT_EQ(s.ruler_length, 1000u); EXPECT_EQ(s.ruler_thickness, 60u); }},
      {"ruler horizontal 100 x 20", [](shell::App& a) { return remember_ruler_size(a, 100, 20); },
       [](const Settings& s) { EXPECT_EQ(s.ruler_length, 240u); EXPECT_EQ(s.ruler_thickness, 44u); }},
      {"autostart off", [](shell::App& a) { return set_autostart(a, false); }, [](const Settings& s) { EXPECT_FALSE(s.autostart); }},
      // clang-format on
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Commands c;
    // Each row is checked three times: in the command's answer, in the live state and in the file
    // on disk.
    auto answer = row.run(c.app);
    ASSERT_TRUE(answer.ok()) << answer.error();
    row.check(*answer);
    row.check(c.live());
    row.check(c.file_settings());
  }
}

TEST(SettingsCommands, VerticalRulerSwapsLengthAndThickness) {
  Settings vertical = default_settings();
  vertical.ruler_horizontal = false;
  AppFixture f(vertical);
  // With a vertical ruler, the same 1000 x 60 that a horizontal ruler keeps is stored as 240 x
  // 240.
  auto answer = remember_ruler_size(f.app, 1000, 60);
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer->ruler_length, 240u);
  EXPECT_EQ(answer->ruler_thickness, 240u);
}

TEST(SettingsCommands, BadFormatIsRefusedBeforeAnythingHappens) {
  // Leading or trailing spaces, unknown names and the empty string are all refused, and no file is
  // written.
  for (const char* format : {" png", "jpg", "", "pngx", "PNG "}) {
    Commands c;
    EXPECT_EQ(set_format(c.app, format).error(), "Choose PNG, WebP or BMP") << format;
    EXPECT_FALSE(c.file_written());
  }
}

TEST(SettingsCommands, FollowUpsRunAfterTheWrite) {
  Commands c;
  ASSERT_TRUE(set_language(c.app, "nl").ok());
  ASSERT_TRUE(set_capture_sound(c.app, "Pop").ok());
  ASSERT_TRUE(set_capture_sound(c.app, "off").ok());
  ASSERT_TRUE(set_autostart(c.app, true).ok());
  // The sound follow-up plays the stored value, so "Pop" plays as "shutter" and "off" is still
  // passed on.
  EXPECT_EQ(c.followups, (std::vector<std::string>{"build_tray", "play shutter", "play off", "autostart on"}));
}

TEST(SettingsCommands, SameValueStillWritesTheFile) {
  Commands c;
  // The file is written even when the chosen format is "png".
  ASSERT_TRUE(set_format(c.app, "png").ok());
  EXPECT_TRUE(c.file_written());
}

TEST(SettingsCommands, SaveFailureKeepsTheValueSkipsTheFollowUpAndAnswersTheError) {
  Commands c;
  // After this, every save fails with the system's "Not a directory" text.
  c.break_settings_folder();
  auto answer = set_language(c.app, "nl");
  EXPECT_EQ(answer.error(), "Not a directory (os error 20)");
  EXPECT_TRUE(c.followups.empty());
  // The live settings keep "nl" even though the save failed.
  EXPECT_EQ(get_settings(c.app)->language, "nl");

  EXPECT_EQ(set_capture_sound(c.app, "pop").error(), "Not a directory (os error 20)");
  EXPECT_TRUE(c.followups.empty());
  EXPECT_EQ(store_selection_size(c.app, 5, 3, SizeSource::drawn).error(), "Not a directory (os error 20)");
}

TEST(SettingsCommands, TrayFailureAfterALanguageChangeIsReportedButTheValueIsStored) {
  Commands c;
  c.tray_fails = true;
  // The tray's error becomes the command's answer, but the language is already live and on disk.
  EXPECT_EQ(set_language(c.app, "nl").error(), "The tray is not available");
  EXPECT_EQ(c.live().language, "nl");
  EXPECT_EQ(c.file_settings().language, "nl");
}

TEST(SettingsCommands, AutostartFailureStoresAndWritesNothing) {
  Commands c;
  c.autostart_fails = true;
  EXPECT_EQ(set_autostart(c.app, false).error(), "Permission denied (os error 13)");
  // The live value stays true and no file exists, so a failed autostart step stores nothing.
  EXPECT_TRUE(c.live().autostart);
  EXPECT_FALSE(c.file_written());
}

TEST(SettingsCommands, BrokenLockAnswersTheLockTexts) {
  Commands c;
  // With the lock broken, reads answer "Settings are locked", and every change answers "Settings
  // are temporarily locked" without running a follow-up or writing the file.
  c.break_settings_lock();
  EXPECT_EQ(get_settings(c.app).error(), "Settings are locked");
  EXPECT_EQ(set_format(c.app, "bmp").error(), "Settings are temporarily locked");
  EXPECT_EQ(set_language(c.app, "nl").error(), "Settings are temporarily locked");
  EXPECT_EQ(store_selection_size(c.app, 100, 100, SizeSource::typed).error(), "Settings are temporarily locked");
  EXPECT_EQ(store_selection_size(c.app, 5, 3, SizeSource::drawn).error(), "Settings are temporarily locked");
  EXPECT_TRUE(c.followups.empty());
  EXPECT_FALSE(c.file_written());
  // The autostart entry is written before the lock is taken.
  EXPECT_EQ(set_autostart(c.app, false).error(), "Settings are temporarily locked");
  EXPECT_EQ(c.followups, std::vector<std::string>{"autostart off"});
}

TEST(SettingsCommands, WithoutFollowUpsTheStepsAreSkipped) {
  // No FollowUps are registered here, and the commands still succeed.
  AppFixture f;
  EXPECT_TRUE(set_language(f.app, "nl").ok());
  EXPECT_TRUE(set_autostart(f.app, false).ok());
  EXPECT_TRUE(set_capture_sound(f.app, "pop").ok());
}

}  // namespace
}  // namespace pictavo
