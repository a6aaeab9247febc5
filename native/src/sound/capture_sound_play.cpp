#include "sound/capture_sound.h"

namespace pictavo {
namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void put_tag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> wav_image(std::span<const std::int16_t> samples) {
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> wav;
  wav.reserve(44 + data_size);
  put_tag(wav, "RIFF");
  put_le(wav, data_size + 36, 4);
  put_tag(wav, "WAVE");
  put_tag(wav, "fmt ");
  put_le(wav, 16, 4);              // format block size
  put_le(wav, 1, 2);               // PCM
  put_le(wav, 1, 2);               // mono
  put_le(wav, kSoundRate, 4);      // samples per second
  put_le(wav, kSoundRate * 2, 4);  // bytes per second
  put_le(wav, 2, 2);               // bytes per frame
  put_le(wav, 16, 2);              // bits per sample
  put_tag(wav, "data");
  put_le(wav, data_size, 4);
  for (std::int16_t s : samples) put_le(wav, static_cast<std::uint16_t>(s), 2);
  return wav;
}

void play_capture_sound(os::SoundOutput& output, std::string_view name) {
  if (name == "off") return;
  std::vector<std::int16_t> samples = name == "pop" ? pop_samples() : shutter_samples();
  std::vector<std::uint8_t> wav = wav_image(samples);
  (void)output.play_wav(wav);  // a sound that cannot be played is not an error of the capture
}

}  // namespace pictavo
