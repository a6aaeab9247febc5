#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "sound/capture_sound.h"
#include "support/sha256.h"

namespace pictavo {
namespace {

std::string sha256(const void* data, std::size_t size) { return testing::sha256_hex(data, size); }

std::vector<std::uint8_t> header_of(std::uint32_t data_size) {
  auto le = [](std::uint32_t v, int n) {
    std::vector<std::uint8_t> b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
  };
  std::vector<std::uint8_t> h = {'R', 'I', 'F', 'F'};
  auto add = [&](std::vector<std::uint8_t> part) { h.insert(h.end(), part.begin(), part.end()); };
  add(le(data_size + 36, 4));
  add({'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  add({16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0, 16, 0});
  add({'d', 'a', 't', 'a'});
  add(le(data_size, 4));
  return h;
}

TEST(CaptureSoundWav, HeadersAreExactForBothSounds) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> samples;
    std::size_t total;
    std::uint32_t data_size;
  } cases[] = {{"shutter", shutter_samples(), 21212, 21168}, {"pop", pop_samples(), 17684, 17640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> wav = wav_image(c.samples);
    ASSERT_EQ(wav.size(), c.total);
    EXPECT_EQ(std::vector<std::uint8_t>(wav.begin(), wav.begin() + 44), header_of(c.data_size));
    // Samples follow little-endian, in order.
    EXPECT_EQ(std::memcmp(wav.data() + 44, c.samples.data(), c.samples.size() * 2), 0);
  }
}

TEST(CaptureSoundSamples, WholeSoundsArePinned) {
  // Pinned from this synthesis after checking it against its rules; any change of constant,
  // order of operations or float contraction changes them.
  std::vector<std::int16_t> pop = pop_samples(), shutter = shutter_samples();
  ASSERT_EQ(pop.size(), kPopSamples);
  ASSERT_EQ(shutter.size(), kShutterSamples);
  EXPECT_EQ(sha256(pop.data(), pop.size() * 2), "60faff6dac31705afc2c206916390bb8817ed4ad4eb5e7dab192a9f4083fae19");
  EXPECT_EQ(sha256(shutter.data(), shutter.size() * 2),
            "c5d4b0b53b1fed11513473e24a2bdcb63f95ebe7915d458a150af3e313a1f81d");
}

TEST(CaptureSoundSamples, ConversionTruncatesTowardsZeroAndClamps) {
  const struct {
    float value;
    std::int16_t sample;
  } cases[] = {{0.5f, 16383},   {-0.5f, -16383}, {0.0f, 0},       {1.0f, 32767},
               {-1.0f, -32767}, {3.0f, 32767},   {-7.5f, -32767}, {0.99999f, 32766}};
  for (auto c : cases) EXPECT_EQ(to_sample(c.value), c.sample) << c.value;
}

TEST(CaptureSoundSamples, FirstShutterSampleUsesTheSteppedNoise) {
  // At t = 0 only the noise terms are left: tanh(1.45 * (0.4 lp + 0.62 hp)) with lp = 0.19 w.
  auto first_sample = [](std::uint32_t d) {
    float w = static_cast<float>(d >> 16) / 32767.5f - 1.0f;
    float lp = w * 0.19f;
    float hp = w - lp;
    return to_sample(std::tanh(1.45f * (lp * 0.4f + hp * 0.62f)));
  };
  const std::uint32_t seed = 1511494115u;
  std::int16_t stepped = first_sample(seed * 1664525u + 1013904223u);
  ASSERT_NE(stepped, first_sample(seed));
  EXPECT_EQ(shutter_samples()[0], stepped);
}

TEST(CaptureSoundSamples, SecondClickAndBurstStartAndStopOnTheirSamples) {
  EXPECT_FALSE(shutter_second_click_at(4939));
  EXPECT_TRUE(shutter_second_click_at(4940));
  EXPECT_TRUE(shutter_second_click_at(kShutterSamples - 1));
  EXPECT_FALSE(shutter_burst_at(705));
  EXPECT_TRUE(shutter_burst_at(706));
  EXPECT_TRUE(shutter_burst_at(2910));
  EXPECT_FALSE(shutter_burst_at(2911));
}

TEST(CaptureSoundSamples, PopEnvelopeNeverReachesZero) {
  std::vector<std::int16_t> pop = pop_samples();
  // The pop starts at sin(0) = 0 and fades out without being cut to silence early.
  EXPECT_EQ(pop[0], 0);
  int loud = 0;
  for (std::size_t i = 0; i < 100; ++i) loud += std::abs(pop[i]) > 1000;
  EXPECT_GT(loud, 50);
}

class RecordingOutput : public os::SoundOutput {
 public:
  Status play_wav(std::span<const std::uint8_t> wav) override {
    played.emplace_back(wav.begin(), wav.end());
    return make_error("no sound server");  // callers ignore the result
  }
  std::vector<std::vector<std::uint8_t>> played;
};

TEST(PlayCaptureSound, NameChoosesTheSound) {
  const struct {
    const char* name;
    std::size_t wav_size;  // 0: nothing played
  } cases[] = {{"off", 0},     {"pop", 17684}, {"shutter", 21212}, {"OFF", 21212},
               {"Off", 21212}, {"Pop", 21212}, {"", 21212}};
  for (auto c : cases) {
    RecordingOutput output;
    play_capture_sound(output, c.name);
    if (c.wav_size == 0) {
      EXPECT_TRUE(output.played.empty()) << c.name;
    } else {
      ASSERT_EQ(output.played.size(), 1u) << c.name;
      EXPECT_EQ(output.played[0].size(), c.wav_size) << c.name;
    }
  }
}

}  // namespace
}  // namespace pictavo
