#include "shell/gtk/server_attachment.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <gdk/gdkx.h>
// Xlib's Status macro would shadow ours.
#undef Status

#include "shell/gtk/main_thread.h"
#include "shell/gtk/shared_segment.h"

namespace pictavo::shell::gtk {
namespace {

void detach_now(Display* display, ShmSeg id) {
  XShmSegmentInfo info{id, -1, nullptr, False};
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
  if (gdk != nullptr) gdk_x11_display_error_trap_push(gdk);
  XShmDetach(display, &info);
  // Out now: an idle program may send nothing else for hours.
  XFlush(display);
  if (gdk != nullptr) gdk_x11_display_error_trap_pop_ignored(gdk);
}

}  // namespace

std::unique_ptr<ServerAttachment> ServerAttachment::attach(Display* display, const SharedSegment& segment) {
  XShmSegmentInfo info{0, segment.id(), reinterpret_cast<char*>(segment.data()), False};
  GdkDisplay* gdk = gdk_x11_lookup_xdisplay(display);
  if (gdk == nullptr) return nullptr;
  gdk_x11_display_error_trap_push(gdk);
  Bool sent = XShmAttach(display, &info);
  // The trap syncs: an attach the server refused has its error by then.
  if (gdk_x11_display_error_trap_pop(gdk) != 0 || !sent) {
    detach_now(display, info.shmseg);
    return nullptr;
  }
  return std::unique_ptr<ServerAttachment>(new ServerAttachment(display, info.shmseg));
}

ServerAttachment::~ServerAttachment() {
  Display* display = display_;
  ShmSeg id = id_;
  if (g_main_context_is_owner(g_main_context_default())) detach_now(display, id);
  else post_to_main_loop([display, id] { detach_now(display, id); });
}

ServerAttachment* attached_segment(Display* display, SharedSegment& segment) {
  if (segment.server() == nullptr || segment.server()->display() != display) {
    segment.keep_server(ServerAttachment::attach(display, segment));
  }
  return segment.server();
}

}  // namespace pictavo::shell::gtk
