#include "shell/gtk/backdrop/server_attachment.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
// Xlib's Status macro would shadow ours.
#undef Status

#include <memory>

#include "shell/gtk/ui_thread.h"

namespace pictavo::shell::gtk {
namespace {

void detach_now(Display* display, unsigned long id) {
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
  if (gdk != nullptr) gdk_x11_display_error_trap_push(gdk);
  x11::send_detach(display, id);
  // Out now: an idle program may send nothing else for hours.
  XFlush(display);
  if (gdk != nullptr) gdk_x11_display_error_trap_pop_ignored(gdk);
}

// The toolkit's connection is the main thread's.
void detach_on_main_thread(Display* display, unsigned long id) {
  if (g_main_context_is_owner(g_main_context_default())) detach_now(display, id);
  else post_to_main_loop([display, id] { detach_now(display, id); });
}

std::unique_ptr<x11::ServerAttachment> attach(Display* display, const x11::SharedSegment& segment) {
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
  if (gdk == nullptr) return nullptr;
  gdk_x11_display_error_trap_push(gdk);
  unsigned long id = x11::send_attach(display, segment);
  // The trap syncs: an attach the server refused has its error by then.
  if (gdk_x11_display_error_trap_pop(gdk) != 0 || id == 0) {
    detach_now(display, id);
    return nullptr;
  }
  return std::make_unique<x11::ServerAttachment>(display, id, detach_on_main_thread);
}

}  // namespace

x11::ServerAttachment* attached_segment(Display* display, x11::SharedSegment& segment) {
  if (segment.server() == nullptr || segment.server()->display() != display) {
    segment.keep_server(attach(display, segment));
  }
  return segment.server();
}

}  // namespace pictavo::shell::gtk
