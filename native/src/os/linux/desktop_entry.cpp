#include "os/linux/desktop_entry.h"

#include <glib.h>

namespace pictavo::os {

namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// The script of "sh -c": run its first argument with the others.
constexpr const char* kRunFirstArgument = "exec \"$0\" \"$@\"";

std::string quote_argument(std::string_view argument) {
  std::string out;
  const bool quoted = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  if (quoted) out.push_back('"');
  for (char c : argument) {
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) out.push_back('\\');
    if (c == '%') out.push_back('%');  // a field code otherwise
    out.push_back(c);
  }
  if (quoted) out.push_back('"');
  return out;
}

// The escapes of a string value, undone by the key-file reader before anything else.
std::string escape_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

bool is_utf8(std::string_view text) { return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr); }

}  // namespace

std::string exec_value(const std::vector<std::string>& command) {
  std::string line;
  for (const auto& argument : command) {
    if (!line.empty()) line.push_back(' ');
    line += quote_argument(argument);
  }
  return escape_value(line);
}

Result<std::string> application_entry(std::string_view name, const std::filesystem::path& program,
                                      const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  // GLib looks for the Exec line's program before it undoes "%%", so it refuses an entry whose
  // program path holds a "%". The shell, which GLib finds, starts the program instead.
  if (program.string().find('%') != std::string::npos) command = {"/bin/sh", "-c", kRunFirstArgument};
  command.push_back(program.string());
  command.insert(command.end(), arguments.begin(), arguments.end());
  for (const auto& part : command) {
    if (!is_utf8(part)) return make_error("path contains invalid UTF-8 characters");
  }
  std::string text = "[Desktop Entry]\nType=Application\nName=";
  text += escape_value(name);
  text += "\nExec=";
  text += exec_value(command);
  text += "\n";
  return text;
}

}  // namespace pictavo::os
