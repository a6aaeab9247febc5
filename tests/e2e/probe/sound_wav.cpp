// Writes the program's own capture sound as a WAV image, for the tests that look for it in
// what a sound server played: sound_wav shutter|pop <file>.
#include <cstdio>
#include <fstream>
#include <string>

#include "sound/capture_sound.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s shutter|pop <file>\n", argv[0]);
    return 2;
  }
  const std::string name = argv[1];
  auto wav = pictavo::wav_image(name == "pop" ? pictavo::pop_samples() : pictavo::shutter_samples());
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  return out ? 0 : 1;
}
