// Writes the painted tray icon and menu pictures as raw RGBA files (tray.rgba, <id>.rgba) into
// the folder given, so that a test can compare what a tray host received with the painter.
#include <cstdio>
#include <fstream>
#include <string>

#include "icons/painted_icons.h"

namespace {

bool write(const std::string& path, const pictavo::RgbaImage& image) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = write(folder + "/tray.rgba", pictavo::paint_tray_icon());
  for (const char* id : {"open", "variable", "region", "window", "full", "color", "magnifier", "ruler", "quit"}) {
    ok = write(folder + "/" + id + ".rgba", pictavo::paint_menu_icon(id)) && ok;
  }
  return ok ? 0 : 1;
}
