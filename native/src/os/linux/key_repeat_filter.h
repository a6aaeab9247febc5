#pragma once
// Tells a held key's auto-repeat from a new press. X servers repeat a held key either as
// further presses without releases (detectable auto-repeat) or as release and press pairs that
// share one timestamp.
#include <cstdint>
#include <map>

namespace pictavo::os {

class KeyRepeatFilter {
 public:
  // `max_gap_ms`: the longest wait between two presses of a held key (the repeat delay, with
  // room to spare), so that a press after a release this connection never saw still counts.
  explicit KeyRepeatFilter(std::uint32_t max_gap_ms = 1000) : max_gap_ms_(max_gap_ms) {}

  void set_max_gap(std::uint32_t max_gap_ms) { max_gap_ms_ = max_gap_ms; }
  // Times are the server's millisecond timestamps, which wrap around.
  bool press_is_repeat(unsigned keycode, std::uint32_t time);
  void released(unsigned keycode, std::uint32_t time);
  void clear() { keys_.clear(); }

 private:
  struct KeyState {
    bool down = false;
    bool released_once = false;
    std::uint32_t last_press = 0;
    std::uint32_t last_release = 0;
  };
  std::uint32_t max_gap_ms_;
  std::map<unsigned, KeyState> keys_;
};

}  // namespace pictavo::os
