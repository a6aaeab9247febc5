// The sound call from memory is synchronous: it returns only once the sound has played. Under
// Wine it needs an audio device; the test runner provides a PulseAudio null sink.
#include <gtest/gtest.h>

#include <windows.h>

#include <mmsystem.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "os/sound_output.h"

namespace pictavo {
namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 16-bit mono PCM WAV image of a quiet tone.
std::vector<std::uint8_t> tone_wav(std::uint32_t samples) {
  std::vector<std::uint8_t> wav;
  const std::uint32_t data = samples * 2;
  for (char c : std::string("RIFF")) wav.push_back(static_cast<std::uint8_t>(c));
  put_le(wav, data + 36, 4);
  for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<std::uint8_t>(c));
  put_le(wav, 16, 4);
  put_le(wav, 1, 2);
  put_le(wav, 1, 2);
  put_le(wav, 44100, 4);
  put_le(wav, 88200, 4);
  put_le(wav, 2, 2);
  put_le(wav, 16, 2);
  for (char c : std::string("data")) wav.push_back(static_cast<std::uint8_t>(c));
  put_le(wav, data, 4);
  for (std::uint32_t i = 0; i < samples; ++i) {
    const auto value = static_cast<std::int16_t>(std::sin(static_cast<double>(i) * 0.06) * 3000);
    put_le(wav, static_cast<std::uint16_t>(value), 2);
  }
  return wav;
}

TEST(PlaySoundOutput, ReturnsOnlyAfterTheSoundHasPlayed) {
  ASSERT_GT(waveOutGetNumDevs(), 0u) << "no audio device: the runner's PulseAudio null sink is missing";
  auto sound = os::make_system_sound();
  const std::vector<std::uint8_t> wav = tone_wav(44100 * 6 / 10);  // 0.6 s
  const auto started = std::chrono::steady_clock::now();
  Status played = sound->play_wav(wav);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(played) << played.error();
  // A lower bound only: a loaded machine may take longer, never shorter.
  EXPECT_GE(elapsed, std::chrono::milliseconds(550));
}

TEST(PlaySoundOutput, AnImageThatIsNoSoundFailsAtOnce) {
  auto sound = os::make_system_sound();
  const std::vector<std::uint8_t> junk(64, 0x5A);
  EXPECT_FALSE(sound->play_wav(junk));
  EXPECT_FALSE(sound->play_wav({}));
}

}  // namespace
}  // namespace pictavo
