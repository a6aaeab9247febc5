// Saves the settings in a loop until it is killed, for the durability test. Every record it
// writes has selection_width == selection_height and "nl" for odd sizes, so a file made of two
// saves, or half of one, shows. Writes "ready" once the first save is on disk.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/settings_file.h"
#include "shell/memory/memory_shell.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <config folder>\n", argv[0]);
    return 2;
  }
  pictavo::shell::memory::MemoryApp app;
  app.config_folder = argv[1];
  pictavo::Settings settings = pictavo::default_settings();
  settings.ruler_compacted = true;
  settings.ruler_readout_fit = true;
  for (std::uint32_t round = 1;; ++round) {
    settings.selection_width = settings.selection_height = round;
    settings.language = round % 2 == 1 ? "nl" : "en";
    settings.last_save_dir = std::string(round % 7 * 40, 'd');  // files of different lengths
    if (!pictavo::save_settings(app, settings)) return 1;
    if (round == 1 && ::write(STDOUT_FILENO, "ready\n", 6) != 6) return 1;
  }
}
