// The known folders and the facts of the running process, as the shell and the loader report
// them.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>

#include "os/desktop.h"
#include "os/process_info.h"

namespace pictavo {
namespace {

namespace fs = std::filesystem;

TEST(ShellDesktop, ThePicturesFolderIsAnExistingAbsoluteFolder) {
  auto pictures = os::make_system_desktop()->pictures_folder();
  ASSERT_TRUE(pictures.has_value());
  EXPECT_TRUE(pictures->is_absolute()) << pictures->string();
  std::error_code error;
  EXPECT_TRUE(fs::is_directory(*pictures, error)) << pictures->string();
}

TEST(ShellDesktop, OpeningAFolderThatIsNotThereAnswersTheSystemsError) {
  const fs::path missing = fs::temp_directory_path() / "pictavo-no-such-folder" / "inside";
  Status opened = os::make_system_desktop()->open_folder(missing);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().find(" (os error "), std::string::npos) << opened.error();
}

TEST(ModuleProcessInfo, TheProgramPathNamesThisRunningProgram) {
  auto process = os::make_system_process_info();
  auto path = process->program_path();
  ASSERT_TRUE(path) << path.error();
  EXPECT_TRUE(path->is_absolute());
  EXPECT_EQ(path->filename(), fs::path(L"os_windows_tests.exe"));
  std::error_code error;
  EXPECT_TRUE(fs::is_regular_file(*path, error));
  EXPECT_EQ(process->process_id(), GetCurrentProcessId());
}

}  // namespace
}  // namespace pictavo
