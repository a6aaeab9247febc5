#pragma once
// Plays a WAV image held in memory.
#include <cstdint>
#include <memory>
#include <span>

#include "base/result.h"

namespace pictavo::os {

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;

  // Synchronous: returns when the sound has ended, or at once when it cannot be played.
  virtual Status play_wav(std::span<const std::uint8_t> wav) = 0;
};

std::shared_ptr<SoundOutput> make_system_sound();

}  // namespace pictavo::os
