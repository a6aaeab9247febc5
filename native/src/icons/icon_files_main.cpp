// Build step: writes icon.png and icon.ico into the folder given as the one argument.
#include <cstdio>

#include "icons/icon_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  pictavo::Status status = pictavo::write_icon_files(argv[1]);
  if (!status) {
    std::fprintf(stderr, "pictavo_icon_files: %s\n", status.error().c_str());
    return 1;
  }
  return 0;
}
