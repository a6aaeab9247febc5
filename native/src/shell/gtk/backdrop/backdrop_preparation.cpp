#include "shell/gtk/backdrop/backdrop_preparation.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <gdk/gdkx.h>

#include <climits>
#include <cstddef>
#include <memory>
#include <utility>

#include "base/page_touch.h"
#include "shell/gtk/backdrop/server_attachment.h"

namespace pictavo::shell::gtk {
namespace {

// A shared pixmap over the segment, filled once, so that the server faults its mapping in now.
void fill_on_server(Display* display, const x11::ServerAttachment& server, const x11::SharedSegment& segment,
                    std::uint32_t width, std::uint32_t height) {
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(display, &major, &minor, &pixmaps) || !pixmaps || XShmPixmapFormat(display) != ZPixmap ||
      DefaultDepth(display, DefaultScreen(display)) != 24) {
    return;
  }
  XShmSegmentInfo info{server.id(), segment.id(), reinterpret_cast<char*>(segment.data()), False};
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
  gdk_x11_display_error_trap_push(gdk);
  Pixmap pixmap = XShmCreatePixmap(display, DefaultRootWindow(display), info.shmaddr, &info, width, height, 24);
  if (pixmap != 0) {
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
    XFillRectangle(display, pixmap, gc, 0, 0, width, height);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
  }
  // Without a round trip: the main thread goes on while the server writes every page, and a
  // window's requests come after that in any case.
  gdk_x11_display_error_trap_pop_ignored(gdk);
  XFlush(display);
}

}  // namespace

void prepare_backdrop_segment(UiThread& main, BackdropSegments& segments, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > INT_MAX / 4 || height > INT_MAX) return;
  const std::size_t bytes = std::size_t{width} * height * 4;
  if (segments.spare_bytes() != 0) return;
  auto made = x11::SharedSegment::create(bytes, x11::SharedSegment::Removal::at_once);
  if (!made) return;
  std::unique_ptr<x11::SharedSegment> segment = std::move(*made);
  touch_pages(segment->data(), segment->bytes());
  // The toolkit's connection is the main thread's.
  auto held = std::make_shared<std::unique_ptr<x11::SharedSegment>>(std::move(segment));
  main.call([held, width, height] {
    GdkDisplay* gdk = gdk_display_get_default();
    if (gdk == nullptr || !GDK_IS_X11_DISPLAY(gdk)) return;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    if (x11::ServerAttachment* server = attached_segment(display, **held)) {
      fill_on_server(display, *server, **held, width, height);
    }
  });
  segments.prepare(std::move(*held), bytes);
}

}  // namespace pictavo::shell::gtk
