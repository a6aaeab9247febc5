#include <gtest/gtest.h>
#include <stdlib.h>

#include "os/linux/pulse_sound_output.h"
#include "sound/capture_sound.h"

namespace pictavo {
namespace {

TEST(PulseSoundOutput, WithoutASoundServerReturnsAtOnce) {
  ::setenv("PULSE_SERVER", "unix:/nonexistent/pictavo-test-socket", 1);
  os::PulseSoundOutput output;
  std::vector<std::uint8_t> wav = wav_image(shutter_samples());
  Status status = output.play_wav(wav);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "No sound server");
  play_capture_sound(output, "pop");  // silently nothing
}

TEST(PulseSoundOutput, RefusesWhatIsNotAPcmWav) {
  os::PulseSoundOutput output;
  std::vector<std::uint8_t> wav = wav_image(pop_samples());
  wav[20] = 3;  // float samples
  Status status = output.play_wav(wav);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "The sound is not 16-bit PCM WAV");
  EXPECT_FALSE(output.play_wav(std::span<const std::uint8_t>(wav.data(), 20)).ok());
}

}  // namespace
}  // namespace pictavo
