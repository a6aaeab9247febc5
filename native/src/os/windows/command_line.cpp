#include "os/windows/command_line.h"
#include "base/windows/wide_text.h"

namespace pictavo::os::windows {

namespace {

// Backslashes count only in front of a quotation mark: those are doubled, and so are the ones
// before the closing mark.
void append_argument(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line.push_back(L'"');
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line.push_back(c);
  }
  line.append(backslashes * 2, L'\\');
  line.push_back(L'"');
}

}  // namespace

std::wstring command_line(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  // A path cannot hold a quotation mark, so the program needs no escapes.
  std::wstring line = L"\"" + program.wstring() + L"\"";
  for (const auto& argument : arguments) {
    line.push_back(L' ');
    append_argument(line, pictavo::windows::wide_from_utf8(argument));
  }
  return line;
}

}  // namespace pictavo::os::windows
