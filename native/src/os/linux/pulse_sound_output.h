#pragma once
// Sound output through the PulseAudio (or PipeWire-Pulse) server, as an event sound.
#include "os/sound_output.h"

namespace pictavo::os {

class PulseSoundOutput : public SoundOutput {
 public:
  // Plays 16-bit PCM WAV images; without a reachable sound server it returns at once.
  Status play_wav(std::span<const std::uint8_t> wav) override;
};

}  // namespace pictavo::os
