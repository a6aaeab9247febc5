#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/utf8_path.h"
#include "capture/saving.h"
#include "capture_fixture.h"

namespace pictavo::testing {
namespace {

using ::testing::HasSubstr;

// The path as the page gets it, byte for byte.
std::string text(const std::filesystem::path& path) { return utf8_from_path(path); }

struct SavingFixture : CaptureFixture {
  using CaptureFixture::CaptureFixture;
  std::filesystem::path rovevoza = dir.path() / "Pictures" / "Rovevoza";
};

TEST(SavePreview, AnUnknownFormatComesBeforeEverythingElse) {
  SavingFixture f;
  f.break_lock<PreviewState>();
  EXPECT_EQ(save_preview(f.app, "jpg", true).error(), "Choose PNG, WebP or BMP");
  EXPECT_TRUE(f.dialogs->save_requests.empty());
}

TEST(SavePreview, NeedsAPreview) {
  SavingFixture f;
  EXPECT_EQ(save_preview(f.app, "png", false).error(), "There is no capture to save");
  f.break_lock<PreviewState>();
  EXPECT_EQ(save_preview(f.app, "png", false).error(), "Preview is locked");
  EXPECT_FALSE(std::filesystem::exists(f.rovevoza));
}

TEST(SavePreview, ABrokenSettingsLockStopsItBeforeWriting) {
  SavingFixture f;
  f.store_preview_image(2, 2);
  f.break_settings_lock();
  EXPECT_EQ(save_preview(f.app, "png", false).error(), "Settings are locked");
  EXPECT_FALSE(std::filesystem::exists(f.rovevoza));
}

TEST(SavePreview, ADirectSaveGoesUnderPicturesAndKeepsTheChosenFolder) {
  for (auto [format, name, magic] : {std::tuple{"PNG", "png", "\x89PNG"}, std::tuple{"Png", "png", "\x89PNG"},
                                     std::tuple{"webp", "webp", "RIFF"}, std::tuple{"BMP", "bmp", "BM"}}) {
    SavingFixture f;
    f.store_preview_image(3, 2);
    auto answer = save_preview(f.app, format, false);
    ASSERT_TRUE(answer.ok()) << answer.error();
    std::filesystem::path expected = f.rovevoza / (std::string("Pictavo_2025-03-07_14-05-09.") + name);
    EXPECT_EQ(text(*answer), text(expected));
    EXPECT_EQ(read_file(expected).substr(0, std::string(magic).size()), magic) << format;
    EXPECT_EQ(f.live().format, name);
    EXPECT_FALSE(f.live().last_save_dir);
    EXPECT_NE(read_file(f.settings_file()).find(std::string("\"format\": \"") + name + "\""), std::string::npos);
    EXPECT_TRUE(f.dialogs->save_requests.empty());
  }
}

TEST(SavePreview, TwoDirectSavesInOneSecondKeepBothFiles) {
  SavingFixture f;
  f.store_preview_image(3, 2);
  auto first = save_preview(f.app, "png", false);
  f.store_preview_image(5, 2);
  auto second = save_preview(f.app, "png", false);
  auto third = save_preview(f.app, "png", false);
  ASSERT_TRUE(first.ok() && second.ok() && third.ok());
  EXPECT_EQ(text(*second), text(f.rovevoza / "Pictavo_2025-03-07_14-05-09-2.png"));
  EXPECT_EQ(text(*third), text(f.rovevoza / "Pictavo_2025-03-07_14-05-09-3.png"));
  EXPECT_EQ(f.files_in(f.rovevoza).size(), 3u);
  EXPECT_EQ(read_file(f.rovevoza / "Pictavo_2025-03-07_14-05-09.png")[19], 3) << "the first keeps its 3-pixel width";
}

TEST(SavePreview, ADeletedChosenFolderIsCreatedAgain) {
  Settings settings = default_settings();
  SavingFixture probe;
  settings.last_save_dir = (probe.dir.path() / "gone" / "deeper").string();
  SavingFixture f(settings);
  f.store_preview_image(2, 2);
  auto answer = save_preview(f.app, "bmp", false);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(std::filesystem::exists(probe.dir.path() / "gone" / "deeper" / "Pictavo_2025-03-07_14-05-09.bmp"));
}

TEST(SavePreview, TheDialogIsAskedWithTheFormatAndItsAnswerIsUsedUnchanged) {
  Settings settings = default_settings();
  settings.language = "nl";
  SavingFixture f(settings);
  f.store_preview_image(2, 2);
  std::filesystem::path chosen = f.dir.path() / "Images" / "holiday.png";
  f.dialogs->save_answer = chosen;

  auto answer = save_preview(f.app, "Bmp", true);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(text(*answer), text(chosen));
  ASSERT_EQ(f.dialogs->save_requests.size(), 1u);
  const os::SaveDialogRequest& request = f.dialogs->save_requests[0];
  EXPECT_EQ(request.title, "Pictavo opslaan als");
  EXPECT_EQ(request.start_folder, f.rovevoza);
  EXPECT_EQ(request.proposed_name, "Pictavo_2025-03-07_14-05-09.bmp");
  EXPECT_EQ(request.filter_name, "BMP");
  EXPECT_EQ(request.filter_pattern, "*.bmp");
  EXPECT_EQ(request.default_extension, "bmp");
  EXPECT_EQ(read_file(chosen).substr(0, 2), "BM") << "the format decides the content, not the extension";
  EXPECT_EQ(f.live().last_save_dir, (f.dir.path() / "Images").string());
  EXPECT_EQ(f.live().format, "bmp");

  // The next direct save goes into the folder of the dialog.
  auto next = save_preview(f.app, "png", false);
  EXPECT_EQ(text(*next), text(f.dir.path() / "Images" / "Pictavo_2025-03-07_14-05-09.png"));
  EXPECT_EQ(f.dialogs->save_requests.size(), 1u);
}

TEST(SavePreview, ACancelledDialogChangesNothing) {
  SavingFixture f;
  f.store_preview_image(2, 2);
  EXPECT_EQ(save_preview(f.app, "webp", true).error(), "Save cancelled");
  EXPECT_EQ(f.dialogs->save_requests[0].title, "Save Pictavo as");
  EXPECT_EQ(f.live(), default_settings());
  EXPECT_FALSE(std::filesystem::exists(f.settings_file()));
  EXPECT_FALSE(std::filesystem::exists(f.rovevoza));
}

TEST(SavePreview, AFailedSettingsWriteIsTheAnswerButTheImageIsWritten) {
  SavingFixture f;
  f.store_preview_image(2, 2);
  f.break_settings_folder();
  auto answer = save_preview(f.app, "webp", false);
  ASSERT_FALSE(answer.ok());
  EXPECT_THAT(answer.error(), HasSubstr("(os error 20)"));
  EXPECT_TRUE(std::filesystem::exists(f.rovevoza / "Pictavo_2025-03-07_14-05-09.webp"));
  EXPECT_EQ(f.live().format, "webp") << "kept in memory";
}

TEST(SavePreview, AFolderThatCannotBeCreatedIsTheAnswer) {
  SavingFixture f;
  f.store_preview_image(2, 2);
  write_file(f.dir.path() / "Pictures", "a file where the folder should be");
  EXPECT_THAT(save_preview(f.app, "png", false).error(), HasSubstr("(os error 20)"));
  EXPECT_EQ(f.live(), default_settings());
}

TEST(ChooseSaveDirectory, StoresTheFolderAsGivenAndAnswersIt) {
  Settings settings = default_settings();
  settings.language = "nl";
  SavingFixture f(settings);
  f.dialogs->folder_answer = f.dir.path() / "Shots";
  auto answer = choose_save_directory(f.app);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(text(*answer), text(f.dir.path() / "Shots"));
  ASSERT_EQ(f.dialogs->folder_requests.size(), 1u);
  EXPECT_EQ(f.dialogs->folder_requests[0].title, "Kies standaard opslaglocatie");
  EXPECT_EQ(f.dialogs->folder_requests[0].start_folder, f.rovevoza);
  EXPECT_EQ(f.live().last_save_dir, (f.dir.path() / "Shots").string());
  EXPECT_NE(read_file(f.settings_file()).find("Shots"), std::string::npos);
}

TEST(ChooseSaveDirectory, CancelledOrUnwritable) {
  SavingFixture f;
  EXPECT_EQ(choose_save_directory(f.app).error(), "Folder selection cancelled");
  EXPECT_EQ(f.dialogs->folder_requests[0].title, "Choose default save location");
  EXPECT_EQ(f.live(), default_settings());

  f.dialogs->folder_answer = f.dir.path() / "Shots";
  f.break_settings_folder();
  EXPECT_THAT(choose_save_directory(f.app).error(), HasSubstr("(os error 20)"));
  EXPECT_EQ(f.live().last_save_dir, (f.dir.path() / "Shots").string()) << "kept in memory";
}

TEST(OpenSaveFolder, CreatesTheDefaultFolderAndOpensIt) {
  SavingFixture f;
  auto answer = open_save_folder(f.app);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(std::filesystem::is_directory(f.rovevoza));
  ASSERT_EQ(f.desktop->opened.size(), 1u);
  EXPECT_EQ(f.desktop->opened[0], f.rovevoza);

  f.desktop->open_error = "No file manager (os error 2)";
  EXPECT_EQ(open_save_folder(f.app).error(), "No file manager (os error 2)");
}

TEST(OpenSaveFolder, AChosenFolderWithItsSeparatorIsCreated) {
  Settings settings = default_settings();
  SavingFixture probe;
  settings.last_save_dir = (probe.dir.path() / "new" / "place").string();
  SavingFixture f(settings);
  ASSERT_TRUE(open_save_folder(f.app).ok());
  EXPECT_TRUE(std::filesystem::is_directory(probe.dir.path() / "new" / "place"));
}

}  // namespace
}  // namespace pictavo::testing
