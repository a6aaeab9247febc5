#pragma once
// The two synthesised capture sounds and how they are played.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/sound_output.h"

namespace pictavo {

inline constexpr std::uint32_t kSoundRate = 44100;
inline constexpr std::size_t kPopSamples = 8820;
inline constexpr std::size_t kShutterSamples = 10584;

std::vector<std::int16_t> pop_samples();
std::vector<std::int16_t> shutter_samples();

// Clamped to -1..1, scaled by 32767 and truncated towards zero.
std::int16_t to_sample(float value);

// Whether the second click and the noise burst sound at shutter sample i.
bool shutter_second_click_at(std::size_t i);
bool shutter_burst_at(std::size_t i);

// The 44-byte header of 16-bit mono PCM at 44,100 Hz, then the samples.
std::vector<std::uint8_t> wav_image(std::span<const std::int16_t> samples);

// "off": nothing is built; "pop": the pop; any other text: the shutter. Returns when the sound
// has ended; a sound that cannot be played is not reported.
void play_capture_sound(os::SoundOutput& output, std::string_view name);

}  // namespace pictavo
