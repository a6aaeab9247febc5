#include "base/process_arguments.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "base/windows/wide_text.h"

namespace pictavo {

std::vector<std::string> process_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Only when the system cannot split its own command line: what the narrow one holds.
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(windows::utf8_from_wide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace pictavo
