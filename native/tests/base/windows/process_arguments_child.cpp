// Started by the argument tests: writes the arguments it was given, as process_arguments sees
// them, one a line as UTF-8, into the file its first argument names.
//   process_arguments_child <output file> [argument...]
#include <cstdio>
#include <string>

#include "base/file_io.h"
#include "base/process_arguments.h"
#include "base/utf8_path.h"

int main(int argc, char** argv) {
  const auto arguments = pictavo::process_arguments(argc, argv);
  if (arguments.size() < 2) return 2;
  std::string lines;
  for (std::size_t i = 2; i < arguments.size(); ++i) lines += arguments[i] + "\n";
  return pictavo::write_file(pictavo::path_from_utf8(arguments[1]), lines).ok() ? 0 : 3;
}
