#include "os/linux/x11_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "base/page_touch.h"
#include "base/x11/randr_monitors.h"
#include "base/x11/shared_segment.h"
#include "base/x11/x11_owners.h"
#include "os/linux/x11_error_trap.h"
#include "os/linux/x11_image_pixels.h"
#include "os/linux/x11_window_list.h"

namespace pictavo::os {

namespace {

std::string display_name() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr ? name : "";
}

using x11::ImagePtr;

// A shared-memory image kept between copies of the same size: a fresh segment costs a page
// fault per page on both sides of the connection, which is most of a copy's time.
struct ShmFrame {
  XShmSegmentInfo info{0, -1, nullptr, False};  // the image's view of the segment
  std::unique_ptr<x11::SharedSegment> segment;
  ImagePtr image;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  ~ShmFrame() {
    if (image) image->data = nullptr;  // the segment owns the bytes
  }
};

// False when the server cannot map it (a server on another machine, for one). The segment is
// marked for removal as soon as both sides hold it, so it cannot outlive the process.
bool attach_server(Display* display, ShmFrame& frame) {
  ScopedTrap trap(display);
  unsigned long id = x11::send_attach(display, *frame.segment);
  if (id == 0 || trap.error() != 0) return false;
  // The detach goes out with the round trip of whoever lets the segment go.
  frame.segment->keep_server(std::make_unique<x11::ServerAttachment>(display, id, x11::send_detach));
  frame.segment->mark_for_removal();
  frame.info.shmseg = id;
  return true;
}

}  // namespace

// ---- the connection -------------------------------------------------------------------------

struct X11Screen::Connection {
  x11::DisplayPtr display;
  Window root = 0;
  bool has_shm = false;
  std::unique_ptr<ShmFrame> shm_frame;  // after `display`, so it is released first
};

X11Screen::X11Screen(X11CopyMethod method, std::chrono::milliseconds keep)
    : method_(method), segment_idle_(keep, [this] { let_go_of_unused_segment(); }) {}
X11Screen::~X11Screen() = default;

namespace {

// Opens the connection on first use; the error is the reason, for the caller's prefix.
Result<X11Screen::Connection*> open_connection(std::unique_ptr<X11Screen::Connection>& slot) {
  if (slot) return slot.get();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return make_error("Cannot open display \"" + display_name() + "\"");
  auto connection = std::make_unique<X11Screen::Connection>();
  connection->display.reset(display);
  connection->root = DefaultRootWindow(display);
  // RandR sets up its hooks on the display now, before ours, which must come last.
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (XRRQueryExtension(display, &event_base, &error_base)) XRRQueryVersion(display, &major, &minor);
  connection->has_shm = XShmQueryExtension(display) == True;
  if (!keep_own_errors(display)) return make_error("Cannot watch the errors of display \"" + display_name() + "\"");
  slot = std::move(connection);
  return slot.get();
}

}  // namespace

Result<ScreenPoint> X11Screen::pointer_position() {
  std::lock_guard lock(mutex_);
  auto connection = open_connection(connection_);
  if (!connection) return make_error("Cursor position: " + connection.error());
  Display* display = (*connection)->display.get();
  Window root_return = 0;
  Window child = 0;
  int root_x = 0;
  int root_y = 0;
  int window_x = 0;
  int window_y = 0;
  unsigned int buttons = 0;
  ScopedTrap trap(display);
  Bool same_screen = XQueryPointer(display, (*connection)->root, &root_return, &child, &root_x, &root_y, &window_x,
                                   &window_y, &buttons);
  if (int code = trap.error(); code != 0) return make_error("Cursor position: " + x_error_text(display, code));
  if (!same_screen) return make_error("Cursor position: The pointer is on another screen of the display");
  return ScreenPoint{root_x, root_y};
}

Result<ScreenRect> X11Screen::monitor_at(ScreenPoint point) {
  std::lock_guard lock(mutex_);
  auto connection = open_connection(connection_);
  if (!connection) return make_error("Could not find the active display");
  auto nearest = monitor_nearest_point(x11::randr_monitors((*connection)->display.get()), point.x, point.y);
  if (!nearest) return make_error("Could not find the active display");
  return *nearest;
}

namespace {

// The kept segment when it has the size, else a fresh one (an older one goes); null when the
// server cannot map our memory.
Result<ShmFrame*> shm_frame_of_size(X11Screen::Connection& connection, std::uint32_t width, std::uint32_t height) {
  auto& frame = connection.shm_frame;
  if (frame && frame->width == width && frame->height == height) return frame.get();
  frame.reset();
  Display* display = connection.display.get();
  int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  auto depth = static_cast<unsigned int>(DefaultDepth(display, screen));
  auto fresh = std::make_unique<ShmFrame>();
  fresh->width = width;
  fresh->height = height;
  fresh->image.reset(XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &fresh->info, width, height));
  if (fresh->image == nullptr) return make_error("Could not create a capture buffer");
  auto bytes = static_cast<std::size_t>(fresh->image->bytes_per_line) * height;
  auto segment = x11::SharedSegment::create(bytes, x11::SharedSegment::Removal::when_marked);
  if (!segment) return make_error("Could not create bitmap: " + segment.error());
  fresh->segment = std::move(*segment);
  fresh->info.shmid = fresh->segment->id();
  fresh->info.shmaddr = reinterpret_cast<char*>(fresh->segment->data());
  fresh->image->data = fresh->info.shmaddr;
  if (!attach_server(display, *fresh)) return static_cast<ShmFrame*>(nullptr);
  frame = std::move(fresh);
  return frame.get();
}

Result<void> shm_copy(Display* display, Window root, ShmFrame& frame, const ScreenRect& area) {
  ScopedTrap trap(display);
  Bool copied = XShmGetImage(display, root, frame.image.get(), area.left, area.top, AllPlanes);
  int code = trap.error();
  if (!copied || code != 0) {
    return make_error("Screen capture failed: " +
                      (code != 0 ? x_error_text(display, code) : std::string("the server sent no image")));
  }
  return {};
}

}  // namespace

Result<RgbaImage> X11Screen::copy_area(const ScreenRect& area, std::vector<std::uint8_t> into) {
  std::lock_guard lock(mutex_);
  auto connection = open_connection(connection_);
  if (!connection) return make_error("Could not access the display");
  Display* display = (*connection)->display.get();
  Window root = (*connection)->root;
  if (area.right <= area.left || area.bottom <= area.top) return make_error("Could not create a capture buffer");
  auto width = static_cast<std::uint32_t>(area.right - area.left);
  auto height = static_cast<std::uint32_t>(area.bottom - area.top);

  bool want_shm = method_ != X11CopyMethod::get_image;
  if (want_shm && (*connection)->has_shm) {
    auto frame = shm_frame_of_size(**connection, width, height);
    if (!frame) return std::move(frame).take_error();
    if (*frame != nullptr) {
      if (Result<void> copied = shm_copy(display, root, **frame, area); !copied) return std::move(copied).take_error();
      last_copy_used_shm_ = true;
      segment_used_at_ = std::chrono::steady_clock::now();
      segment_idle_.restart();
      return image_to_rgba(*(*frame)->image, width, height, std::move(into));
    }
    // The server cannot see our memory: the image comes through the connection instead.
    (*connection)->has_shm = false;
    if (method_ == X11CopyMethod::shm) return make_error("Could not create bitmap: the display cannot share memory");
  } else if (method_ == X11CopyMethod::shm) {
    return make_error("Could not create bitmap: the display cannot share memory");
  }

  ScopedTrap trap(display);
  ImagePtr image(XGetImage(display, root, area.left, area.top, width, height, AllPlanes, ZPixmap));
  int code = trap.error();
  if (image == nullptr || code != 0) {
    return make_error("Screen capture failed: " +
                      (code != 0 ? x_error_text(display, code) : std::string("the server sent no image")));
  }
  last_copy_used_shm_ = false;
  return image_to_rgba(*image, width, height, std::move(into));
}

void X11Screen::prepare_copy(const ScreenRect& area) {
  std::lock_guard lock(mutex_);
  if (method_ == X11CopyMethod::get_image || area.right <= area.left || area.bottom <= area.top) return;
  auto connection = open_connection(connection_);
  if (!connection || !(*connection)->has_shm) return;
  auto width = static_cast<std::uint32_t>(area.right - area.left);
  auto height = static_cast<std::uint32_t>(area.bottom - area.top);
  // One kept from the copies before is ready already.
  const auto& kept = (*connection)->shm_frame;
  if (kept && kept->width == width && kept->height == height) return;
  auto frame = shm_frame_of_size(**connection, width, height);
  if (!frame) return;
  if (*frame == nullptr) {
    (*connection)->has_shm = false;  // as a copy would find
    return;
  }
  // The server writes every page of its mapping, then this side reads one byte of each of its own.
  if (!shm_copy((*connection)->display.get(), (*connection)->root, **frame, area)) return;
  XImage& image = *(*frame)->image;
  touch_pages(reinterpret_cast<std::uint8_t*>(image.data), static_cast<std::size_t>(image.bytes_per_line) * height);
  segment_used_at_ = std::chrono::steady_clock::now();
  segment_idle_.restart();
}

void X11Screen::let_go_of_unused_segment() {
  std::lock_guard lock(mutex_);
  if (!connection_ || !connection_->shm_frame) return;
  if (std::chrono::steady_clock::now() - segment_used_at_ < segment_idle_.wait()) return;
  connection_->shm_frame.reset();
  // The server's detach goes out now, not with whatever request comes next.
  XSync(connection_->display.get(), False);
}

std::vector<ListedWindow> X11Screen::list_windows() {
  std::lock_guard lock(mutex_);
  auto connection = open_connection(connection_);
  if (!connection) return {};
  Display* display = (*connection)->display.get();
  // Windows may vanish while they are read; their errors are trapped and they are skipped.
  ScopedTrap trap(display);
  return list_top_windows(display, (*connection)->root);
}

void X11Screen::flush_composition() {
  std::lock_guard lock(mutex_);
  auto connection = open_connection(connection_);
  if (connection) XSync((*connection)->display.get(), False);
}

bool X11Screen::last_copy_used_shm() {
  std::lock_guard lock(mutex_);
  return last_copy_used_shm_;
}

std::shared_ptr<Screen> make_system_screen() { return std::make_shared<X11Screen>(); }

}  // namespace pictavo::os
