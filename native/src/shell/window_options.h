#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "base/rgba_image.h"

namespace pictavo::shell {

struct RgbColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// What the program asks the shell to create; every window of ours is frameless.
struct WindowSpec {
  std::string label;
  std::string page;  // an embedded page with its query, e.g. "overlay.html?mode=region"
  std::string title;
  std::optional<LogicalSize> inner_size;
  std::optional<LogicalSize> min_inner_size;
  bool centered = false;
  bool visible = true;
  bool decorations = false;
  bool transparent = false;
  // What the window shows until its page has painted (its page's own colour, so that no empty
  // light rectangle flashes up); unused for a transparent window.
  std::optional<RgbColour> background;
  // An image of the window's full size in physical pixels, shown pixel for pixel from the moment
  // the window is shown, under the page, which lies over it with a clear background: whatever the
  // page has not drawn yet shows the image. Input goes to the page throughout.
  std::shared_ptr<const RgbaImage> backdrop;
  bool shadow = true;
  bool topmost = false;
  bool taskbar_hidden = false;
  bool resizable = true;
  bool maximizable = true;
  // The window belongs with the program's whole run (the main window, the ruler): its page
  // shares the web process that lasts as long as the program. Any other window's page goes in a
  // process of their own that ends once the last of them has closed, with all they left there.
  bool lasting = false;
};

}  // namespace pictavo::shell
