#pragma once
// The monitor a capture freezes: the one under the pointer, as the screen chooses it.
#include <cstddef>
#include <cstdint>

#include "base/result.h"
#include "os/screen.h"

namespace pictavo {

// Fails with the screen's error texts, or "The display has invalid dimensions" for a monitor
// no frame can have.
Result<os::ScreenRect> monitor_under_pointer(os::Screen& screen);

inline std::uint32_t rect_width(const os::ScreenRect& rect) {
  return static_cast<std::uint32_t>(rect.right - rect.left);
}
inline std::uint32_t rect_height(const os::ScreenRect& rect) {
  return static_cast<std::uint32_t>(rect.bottom - rect.top);
}

// The bytes of an RGBA frame of a monitor that monitor_under_pointer gave.
inline std::size_t frame_bytes(const os::ScreenRect& monitor) {
  return std::size_t{rect_width(monitor)} * rect_height(monitor) * 4;
}

}  // namespace pictavo
