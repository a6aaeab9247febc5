#pragma once
// The screen as the capture flow sees it: where the pointer is, which monitor lies under it,
// one copy of that monitor and the top-level windows over it. All coordinates are physical
// pixels of the virtual screen. Error texts are the ones a user is shown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/monitor_choice.h"
#include "base/result.h"
#include "base/rgba_image.h"

namespace pictavo::os {

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Edges as left, top, right, bottom; right and bottom lie one past the last pixel.
using ScreenRect = PixelRect;

// A visible, titled top-level window with its outer rectangle (frame included).
struct ListedWindow {
  ScreenRect rect;
  std::string title;  // UTF-8
};

class Screen {
 public:
  virtual ~Screen() = default;

  // Fails with "Cursor position: " and the system's reason.
  virtual Result<ScreenPoint> pointer_position() = 0;
  // The full rectangle (not the work area) of the monitor nearest the point; fails with
  // "Could not find the active display".
  virtual Result<ScreenRect> monitor_at(ScreenPoint point) = 0;
  // One copy of the rectangle as RGBA with alpha 255, written into `into` when that is already
  // the copy's size (an earlier frame's memory; its old pixels are never read). Fails with
  // "Could not access the display", "Could not create a capture buffer", "Could not create
  // bitmap: …" or "Screen capture failed: …".
  virtual Result<RgbaImage> copy_area(const ScreenRect& area, std::vector<std::uint8_t> into) = 0;
  // Makes ready now what the first copy of the rectangle would otherwise set up and fault in
  // (where the backend keeps anything between copies), so that the first copy is as quick as a
  // later one. What it keeps goes after a while without a copy. Failures are left to the copy.
  virtual void prepare_copy(const ScreenRect& area) = 0;
  // Topmost first. A failure part-way gives what was gathered until then.
  virtual std::vector<ListedWindow> list_windows() = 0;
  // Asks the compositor (or the server) to finish pending drawing; failures are ignored.
  virtual void flush_composition() = 0;
};

// The backend of the platform this program was built for.
std::shared_ptr<Screen> make_system_screen();

}  // namespace pictavo::os
