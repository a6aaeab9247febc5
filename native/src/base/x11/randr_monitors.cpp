#include "base/x11/randr_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

#include "base/free_with.h"

namespace pictavo::x11 {

namespace {

using MonitorsPtr = std::unique_ptr<XRRMonitorInfo, FreeWith<XRRFreeMonitors>>;

// Xlib keeps the extension's presence and version once asked, so this costs one round trip per
// connection, not per call.
bool lists_monitors(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base) || !XRRQueryVersion(display, &major, &minor)) return false;
  return major > 1 || (major == 1 && minor >= 5);
}

}  // namespace

std::vector<PixelRect> randr_monitors(Display* display) {
  std::vector<PixelRect> monitors;
  if (lists_monitors(display)) {
    int count = 0;
    MonitorsPtr list(XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
    for (int i = 0; list != nullptr && i < count; ++i) {
      const XRRMonitorInfo& m = list.get()[i];
      if (m.width > 0 && m.height > 0) monitors.push_back(PixelRect{m.x, m.y, m.x + m.width, m.y + m.height});
    }
  }
  if (monitors.empty()) {
    int screen = DefaultScreen(display);
    monitors.push_back(PixelRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
  }
  return monitors;
}

}  // namespace pictavo::x11
