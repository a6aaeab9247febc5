// The item dialogs, answered the way a user would: a helper finds the dialog by its title and
// presses its buttons.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "os/dialogs.h"
#include "os/windows/wine_desktop.h"

namespace pictavo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Presses a button of the dialog with the title once it is on screen; whether it was found.
class DialogAnswer {
 public:
  DialogAnswer(std::wstring title, int button)
      : thread_([this, title = std::move(title), button] {
          found_ = wine_test::wait_until(
              [&] {
                HWND dialog = FindWindowW(nullptr, title.c_str());
                if (dialog == nullptr || !IsWindowVisible(dialog)) return false;
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                return true;
              },
              60s);
        }) {}
  ~DialogAnswer() { join(); }
  bool found() {
    join();
    return found_;
  }

 private:
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<bool> found_{false};
  std::thread thread_;
};

class ComDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("pictavo-dialogs-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(ComDialogsTest, TheSaveDialogProposesTheNameInTheStartFolderWithTheDefaultExtension) {
  auto dialogs = os::make_system_dialogs();
  DialogAnswer answer(L"Pictavo save test", IDOK);
  auto chosen = dialogs->save_file({"Pictavo save test", folder_, "Pictavo_proposed", "PNG", "*.png", "png"});
  ASSERT_TRUE(answer.found());
  ASSERT_TRUE(chosen.has_value());
  EXPECT_TRUE(fs::equivalent(chosen->parent_path(), folder_)) << chosen->string();
  EXPECT_EQ(chosen->filename(), fs::path(L"Pictavo_proposed.png"));
}

TEST_F(ComDialogsTest, ACancelledDialogGivesNothing) {
  auto dialogs = os::make_system_dialogs();
  {
    DialogAnswer answer(L"Pictavo cancel test", IDCANCEL);
    EXPECT_FALSE(dialogs->save_file({"Pictavo cancel test", folder_, "x", "BMP", "*.bmp", "bmp"}).has_value());
    EXPECT_TRUE(answer.found());
  }
  DialogAnswer answer(L"Pictavo folder cancel test", IDCANCEL);
  EXPECT_FALSE(dialogs->choose_folder({"Pictavo folder cancel test", folder_}).has_value());
  EXPECT_TRUE(answer.found());
}

}  // namespace
}  // namespace pictavo
