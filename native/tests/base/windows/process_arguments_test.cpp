/*
 * Launches the companion child program through CreateProcessW with a wide command line, then reads
 * back the file it writes. This checks that arguments holding characters outside any ANSI code
 * page arrive intact as UTF-8.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "base/file_io.h"
#include "base/utf8_path.h"
#include "scratch_folder.h"

namespace pictavo {
namespace {

std::filesystem::path child_program() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  // The child is expected beside the running test executable; with a null module,
  // GetModuleFileNameW gives this program's own path.
  return std::filesystem::path(path).replace_filename(L"process_arguments_child.exe");
}

// Characters outside every ANSI code page reach the program whole, as UTF-8.
TEST(ProcessArguments, ArgumentsOutsideTheAnsiCodePageArriveAsUtf8) {
  testing::ScratchFolder folder("arguments");
  const std::filesystem::path output = folder.path() / path_from_utf8("written 写真.txt");
  std::wstring command = L"\"" + child_program().wstring() + L"\" \"" + output.wstring() +
                         L"\" --minimized \"C:\\Users\\Zo\u00eb \u5199\u771f\\a b\" \U0001F600";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
      << GetLastError();
  CloseHandle(started.hThread);
  ASSERT_EQ(WaitForSingleObject(started.hProcess, 60000), WAIT_OBJECT_0);
  // Starts at 1 so that a failed GetExitCodeProcess cannot pass as a clean exit.
  DWORD code = 1;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  ASSERT_EQ(code, 0u);

  auto written = read_file(output);
  ASSERT_TRUE(written.ok()) << written.error();
  // The output file's own argument is not listed, the quotes are gone, and the quoted path with
  // spaces stays a single argument.
  EXPECT_EQ(*written, "--minimized\nC:\\Users\\Zo\xC3\xAB \xE5\x86\x99\xE7\x9C\x9F\\a b\n\xF0\x9F\x98\x80\n");
}

}  // namespace
}  // namespace pictavo
