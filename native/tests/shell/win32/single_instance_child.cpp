// A stand-in for a start of the program, for the single-instance tests:
//   single_instance_child <identifier> [argument...]
// The first copy prints "listening", then one "start <folder>|<argument>|..." line per later
// start it hears of, until it is killed; a later copy prints "handed over" and ends with 0.
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/windows/wide_text.h"
#include "shell/win32/single_instance.h"

using namespace pictavo::shell::win32;

int main() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide || count < 2) return 2;
  const std::string identifier = pictavo::windows::utf8_from_wide(wide[1]);
  SecondStart start;
  for (int i = 2; i < count; ++i) start.args.push_back(pictavo::windows::utf8_from_wide(wide[i]));
  start.working_folder = pictavo::windows::utf8_from_wide(std::filesystem::current_path().wstring());
  LocalFree(wide);

  auto outcome = claim_single_instance(identifier, start);
  if (!outcome) {
    std::printf("error: %s\n", outcome.error().c_str());
    return 3;
  }
  if (outcome->handed_over) {
    std::printf("handed over\n");
    return 0;
  }
  outcome->guard->listen([](SecondStart later) {
    std::string line = "start " + later.working_folder;
    for (const auto& arg : later.args) line += "|" + arg;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  std::printf("listening\n");
  std::fflush(stdout);
  Sleep(INFINITE);
}
