#include "os/linux/key_repeat_filter.h"

namespace pictavo::os {

bool KeyRepeatFilter::press_is_repeat(unsigned keycode, std::uint32_t time) {
  KeyState& key = keys_[keycode];
  const bool held = key.down && static_cast<std::uint32_t>(time - key.last_press) <= max_gap_ms_;
  const bool paired = key.released_once && key.last_release == time;
  key.down = true;
  key.last_press = time;
  return held || paired;
}

void KeyRepeatFilter::released(unsigned keycode, std::uint32_t time) {
  KeyState& key = keys_[keycode];
  key.down = false;
  key.released_once = true;
  key.last_release = time;
}

}  // namespace pictavo::os
