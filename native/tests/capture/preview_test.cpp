#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "capture/preview.h"
#include "capture/save_folder.h"
#include "capture_fixture.h"

namespace pictavo::testing {
namespace {

using ::testing::ElementsAre;

TEST(GetPreview, BeforeAnyCapture) {
  CaptureFixture f;
  EXPECT_EQ(get_preview(f.app).error(), "There is no capture yet");
  f.break_lock<PreviewState>();
  EXPECT_EQ(get_preview(f.app).error(), "Preview is locked");
}

TEST(GetPreview, ABrokenSettingsLockCountsOnlyOnceThereIsARecord) {
  CaptureFixture f;
  f.break_settings_lock();
  EXPECT_EQ(get_preview(f.app).error(), "There is no capture yet");
  f.store_preview_image(3, 2);
  EXPECT_EQ(get_preview(f.app).error(), "Settings are locked");
}

struct FolderCase {
  std::optional<std::string> last_save_dir;
  bool has_pictures;
  std::string expected;  // "<pictures>" stands for the fake Pictures folder
};

// The separator the program adds is the platform's own.
const std::string kSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));

class SaveDirectory : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SaveDirectory, AddsOneSeparatorToAChosenFolder) {
  const FolderCase& c = GetParam();
  Settings settings = default_settings();
  settings.last_save_dir = c.last_save_dir;
  FakeDesktop desktop;
  if (c.has_pictures) desktop.pictures = "/home/u/Pictures";
  EXPECT_EQ(save_directory(settings, desktop).string(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveDirectory,
                         ::testing::Values(FolderCase{"/data/shots", true, "/data/shots" + kSeparator},
                                           FolderCase{"/data/shots/", true, "/data/shots/"},
                                           FolderCase{"D:\\Images\\", true, "D:\\Images\\"},
                                           FolderCase{"C:", true, "C:"}, FolderCase{"/", true, "/"},
                                           FolderCase{std::nullopt, true, "/home/u/Pictures" + kSeparator + "Rovevoza"},
                                           FolderCase{"", true, "/home/u/Pictures" + kSeparator + "Rovevoza"},
                                           FolderCase{std::nullopt, false, "." + kSeparator + "Rovevoza"}));

TEST(OpenPreviewWindow, CreatesItWithTheTitleOfTheLanguage) {
  for (auto [language, title] :
       {std::pair{"nl", "Pictavo \u2014 werkruimte"}, std::pair{"NL", "Pictavo \u2014 workspace"},
        std::pair{"en", "Pictavo \u2014 workspace"}}) {
    Settings settings = default_settings();
    settings.language = language;
    CaptureFixture f(settings);
    ASSERT_TRUE(open_preview_window(f.app).ok());
    auto window = f.app.window("preview");
    ASSERT_TRUE(window);
    const shell::WindowSpec& spec = window->record.spec;
    EXPECT_EQ(spec.title, title) << language;
    EXPECT_EQ(spec.page, "preview.html");
    EXPECT_EQ(spec.inner_size->width, 1120);
    EXPECT_EQ(spec.min_inner_size->height, 540);
    // Without a capture monitor GTK centres it; it is shown once placed.
    EXPECT_TRUE(spec.centered && spec.shadow && spec.resizable && spec.maximizable);
    EXPECT_FALSE(spec.visible || spec.decorations || spec.topmost || spec.taskbar_hidden || spec.transparent);
    EXPECT_TRUE(window->record.visible);
    ASSERT_TRUE(spec.background);
    EXPECT_EQ(spec.background->red, 0x1f);
  }
}

// The window opens centred on the monitor the capture came from, before it is shown.
TEST(OpenPreviewWindow, OpensCentredOnTheMonitorOfTheCapture) {
  struct Row {
    os::ScreenRect monitor;
    const char* move;
  };
  const Row rows[] = {
      {{1920, 0, 3840, 1080}, "preview: move_to 2320,160"},
      {{0, 0, 1920, 1080}, "preview: move_to 400,160"},
      {{-1280, -200, 0, 824}, "preview: move_to -1200,-68"},
      {{0, 0, 1024, 600}, "preview: move_to 0,0"},  // too small: its top-left corner
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.move);
    CaptureFixture f;
    ASSERT_TRUE(
        store_preview(f.app, RgbaImage{2, 2, std::vector<std::uint8_t>(16, 1)}, f.frames / "p.png", row.monitor).ok());
    ASSERT_TRUE(open_preview_window(f.app).ok());
    auto window = f.app.window("preview");
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->record.spec.centered);
    EXPECT_THAT(f.app.log,
                ElementsAre("create_window preview preview.html", row.move, "preview: show", "preview: focus"));
  }
}

TEST(OpenPreviewWindow, AnOpenWindowFollowsTheCaptureToItsMonitor) {
  struct Row {
    shell::PhysicalPosition at;
    shell::PhysicalPosition monitor_of_window;
    os::ScreenRect capture_monitor;
    const char* move;  // "" when it stays
  };
  const Row rows[] = {
      {{300, 100}, {0, 0}, {1920, 0, 3840, 1080}, "preview: move_to 2220,100"},
      {{2300, 50}, {1920, 0}, {0, 0, 1920, 1080}, "preview: move_to 380,50"},
      {{2300, 50}, {1920, 0}, {1920, 0, 3840, 1080}, ""},
      {{1500, 900}, {0, 0}, {1920, 0, 2944, 768}, "preview: move_to 2943,767"},  // kept on the smaller monitor
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.move);
    CaptureFixture f;
    ASSERT_TRUE(
        store_preview(f.app, RgbaImage{2, 2, std::vector<std::uint8_t>(16, 1)}, f.frames / "p.png", row.capture_monitor)
            .ok());
    auto window = f.app.add_window(shell::WindowSpec{.label = "preview"});
    window->record.position = row.at;
    window->record.monitor = shell::MonitorInfo{row.monitor_of_window, {1920, 1080}, 1.0};
    ASSERT_TRUE(open_preview_window(f.app).ok());
    std::vector<std::string> expected{"preview: eval location.reload()"};
    if (*row.move) expected.push_back(row.move);
    expected.insert(expected.end(), {"preview: show", "preview: restore", "preview: focus"});
    EXPECT_EQ(f.app.log, expected);
  }
}

TEST(OpenPreviewWindow, ReloadsAndRaisesTheOpenOne) {
  CaptureFixture f;
  auto window = f.app.add_window(shell::WindowSpec{.label = "preview", .title = "old title"});
  window->record.minimized = true;
  window->record.visible = false;
  ASSERT_TRUE(open_preview_window(f.app).ok());
  EXPECT_THAT(f.app.log,
              ElementsAre("preview: eval location.reload()", "preview: show", "preview: restore", "preview: focus"));
  EXPECT_EQ(f.app.window("preview")->record.spec.title, "old title");
}

TEST(OpenPreviewWindow, TheFirstFailingStepEndsIt) {
  CaptureFixture f;
  f.app.add_window(shell::WindowSpec{.label = "preview"});
  f.app.failing.insert("preview: show");
  EXPECT_EQ(open_preview_window(f.app).error(), "shell operation failed");
  EXPECT_THAT(f.app.log, ElementsAre("preview: eval location.reload()"));
}

TEST(OpenPreviewWindow, ABrokenSettingsLockGivesTheEnglishTitle) {
  Settings settings = default_settings();
  settings.language = "nl";
  CaptureFixture f(settings);
  f.break_settings_lock();
  ASSERT_TRUE(open_preview_window(f.app).ok());
  EXPECT_EQ(f.app.window("preview")->record.spec.title, "Pictavo \u2014 workspace");
}

TEST(WritePreviewImage, TheSmallestSelectionGivesAValidPng) {
  CaptureFixture f;
  RgbaImage image{2, 2, std::vector<std::uint8_t>(16, 77)};
  auto path = write_preview_image(f.app, image);
  ASSERT_TRUE(path.ok()) << path.error();
  std::string png = read_file(*path);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 6);  // RGBA
  // Two previews in a row are two files.
  auto second = write_preview_image(f.app, image);
  EXPECT_NE(*second, *path);
  EXPECT_EQ(f.files_in(f.frames).size(), 2u);
}

}  // namespace
}  // namespace pictavo::testing
