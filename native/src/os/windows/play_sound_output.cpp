// The capture sound through the multimedia sound call, played from memory as a system sound.
#include <windows.h>

#include <mmsystem.h>

#include "os/sound_output.h"

namespace pictavo::os {

namespace windows {

namespace {

// Played under the volume of the system sounds; mingw's headers lack the flag.
constexpr DWORD kSoundSystem = 0x00200000;

class PlaySoundOutput : public SoundOutput {
 public:
  Status play_wav(std::span<const std::uint8_t> wav) override {
    if (wav.empty()) return make_error("The sound could not be played");
    // Synchronous: the call returns when the sound has ended. No default sound stands in
    // for one that cannot be played.
    if (!PlaySoundW(reinterpret_cast<LPCWSTR>(wav.data()), nullptr,
                    SND_MEMORY | SND_SYNC | SND_NODEFAULT | kSoundSystem)) {
      return make_error("The sound could not be played");
    }
    return {};
  }
};

}  // namespace

}  // namespace windows

std::shared_ptr<SoundOutput> make_system_sound() { return std::make_shared<windows::PlaySoundOutput>(); }

}  // namespace pictavo::os
