// Built with -ffp-contract=off and without fast-math: every product and sum is rounded to single
// precision on its own, so the samples are the same on every build.
#include <cmath>

#include "sound/capture_sound.h"

namespace pictavo {
namespace {

inline float seconds(std::size_t i) { return static_cast<float>(i) / 44100.0f; }

}  // namespace

std::int16_t to_sample(float value) {
  float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
  float scaled = clamped * 32767.0f;
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(scaled);  // towards zero
}

bool shutter_second_click_at(std::size_t i) { return seconds(i) - 0.112f >= 0.0f; }

bool shutter_burst_at(std::size_t i) {
  float g = seconds(i) - 0.016f;
  return g >= 0.0f && g < 0.05f;
}

std::vector<std::int16_t> pop_samples() {
  std::vector<std::int16_t> samples;
  samples.reserve(kPopSamples);
  const float n = static_cast<float>(kPopSamples);
  for (std::size_t i = 0; i < kPopSamples; ++i) {
    float t = seconds(i);
    float l = static_cast<float>(i) / n;
    float envelope = std::pow(1.0f - l, 2.1f);
    float angle = t * ((l * 290.0f + 520.0f) * 6.2831855f);
    samples.push_back(to_sample(std::sin(angle) * envelope * 0.72f));
  }
  return samples;
}

std::vector<std::int16_t> shutter_samples() {
  std::vector<std::int16_t> samples;
  samples.reserve(kShutterSamples);
  std::uint32_t d = 1511494115u;
  float lp = 0.0f;
  for (std::size_t i = 0; i < kShutterSamples; ++i) {
    float t = seconds(i);
    d = d * 1664525u + 1013904223u;
    float w = static_cast<float>(d >> 16) / 32767.5f - 1.0f;
    lp = (w - lp) * 0.19f + lp;
    float hp = w - lp;

    float a = std::exp(-330.0f * t);
    float b = std::exp(-70.0f * t);
    float sum = ((a * std::sin(19792.035f * t)) * 0.2f + ((lp * b) * 0.4f + (a * hp) * 0.62f)) +
                (b * std::sin(898.49554f * t)) * 0.34f + (b * std::sin(2075.5247f * t)) * 0.16f;
    float v = t - 0.112f;
    if (v >= 0.0f) {
      float A = std::exp(-330.0f * v);
      float B = std::exp(-70.0f * v);
      float click2 = ((A * std::sin(15582.3f * v)) * 0.2f + ((lp * B) * 0.4f + (A * hp) * 0.62f)) +
                     (B * std::sin(760.26544f * v)) * 0.34f + (B * std::sin(1756.2131f * v)) * 0.16f;
      sum = sum + click2 * 0.78f;
    }
    float g = t - 0.016f;
    if (g >= 0.0f && g < 0.05f) {
      float rise = 210.0f * g < 1.0f ? 210.0f * g : 1.0f;
      sum = sum + ((std::exp(-46.0f * g) * rise) * hp) * 0.34f;
    }
    samples.push_back(to_sample(std::tanh(1.45f * sum)));
  }
  return samples;
}

}  // namespace pictavo
