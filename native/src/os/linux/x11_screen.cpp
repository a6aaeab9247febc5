#include "os/linux/x11_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// For XESetWireToError, the display's own error hook; its min and max macros would shadow std's.
#include <X11/Xlibint.h>
#undef min
#undef max
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "base/page_touch.h"
#include "base/pixels.h"
#include "base/x11/randr_monitors.h"
#include "base/x11/shared_segment.h"
#include "base/x11/x11_owners.h"

namespace pictavo::os {

namespace {

// ---- X errors -------------------------------------------------------------------------------
// Xlib's process-wide error handler belongs to whoever set it last, and the toolkit sets it
// around each of its own traps, so a handler of ours would not stay. The screen's connection
// is its own, though: Xlib first asks the display's conversion hook of each error code, and a
// hook that answers False drops the error before any process-wide handler sees it. The hook
// records the first code in a record that the display itself owns, found on the display's
// extension-data list.

struct ErrorRecord {
  int first_code = 0;
};

int free_error_record(XExtData* data) {
  delete reinterpret_cast<ErrorRecord*>(data->private_data);
  return 0;
}

ErrorRecord* error_record(Display* display) {
  XEDataObject object;
  object.display = display;
  for (XExtData* data = *XEHeadOfExtensionList(object); data != nullptr; data = data->next) {
    if (data->free_private == free_error_record) return reinterpret_cast<ErrorRecord*>(data->private_data);
  }
  return nullptr;
}

// Runs inside Xlib with the display locked: it records and calls nothing.
Bool keep_error(Display* display, XErrorEvent* event, xError*) {
  if (ErrorRecord* record = error_record(display); record != nullptr && record->first_code == 0) {
    record->first_code = event->error_code;
  }
  return False;
}

// Every error of this display, core and extension alike, from now until it is closed. Called
// after the extensions are set up, so that none of them replaces a hook afterwards.
bool keep_own_errors(Display* display) {
  XExtCodes* codes = XAddExtension(display);
  // Xlib frees the entry with free() when the display closes, after free_private.
  auto* data = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));
  if (codes == nullptr || data == nullptr) {
    std::free(data);
    return false;
  }
  data->number = codes->extension;
  data->private_data = reinterpret_cast<XPointer>(new ErrorRecord);
  data->free_private = free_error_record;
  XEDataObject object;
  object.display = display;
  XAddToExtensionList(XEHeadOfExtensionList(object), data);
  for (int code = 1; code <= 255; ++code) XESetWireToError(display, code, keep_error);
  return true;
}

// Collects the errors of the requests made while it lives; error() syncs first, so that the
// replies of everything asked so far have arrived.
class ScopedTrap {
 public:
  explicit ScopedTrap(Display* display) : display_(display), record_(error_record(display)) {
    XSync(display_, False);  // earlier requests' errors are not ours
    if (record_ != nullptr) record_->first_code = 0;
  }
  ~ScopedTrap() { XSync(display_, False); }
  ScopedTrap(const ScopedTrap&) = delete;
  ScopedTrap& operator=(const ScopedTrap&) = delete;

  int error() {
    XSync(display_, False);
    return record_ != nullptr ? record_->first_code : 0;
  }

 private:
  Display* display_;
  ErrorRecord* record_;
};

std::string x_error_text(Display* display, int code) {
  char buffer[256] = {};
  XGetErrorText(display, code, buffer, sizeof buffer);
  return std::string(buffer) + " (X error " + std::to_string(code) + ")";
}

std::string display_name() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr ? name : "";
}

// ---- owned X resources ----------------------------------------------------------------------

using x11::XPtr;

struct ImageDeleter {
  void operator()(XImage* image) const {
    if (image != nullptr) XDestroyImage(image);
  }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

// ---- pixels ---------------------------------------------------------------------------------

bool is_bgrx(const XImage& image) {
  return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xFF0000 &&
         image.green_mask == 0x00FF00 && image.blue_mask == 0x0000FF;
}

int mask_shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1UL) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

std::uint8_t channel(unsigned long pixel, unsigned long mask, int shift) {
  unsigned long value = (pixel & mask) >> shift;
  unsigned long top = mask >> shift;
  if (top == 0) return 0;
  return static_cast<std::uint8_t>(top == 255 ? value : value * 255 / top);
}

// Any visual the server may use; the common 32-bit little-endian one takes the fast path.
RgbaImage image_to_rgba(XImage& image, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> into) {
  if (is_bgrx(image)) {
    return bgrx_to_rgba(reinterpret_cast<const std::uint8_t*>(image.data), width, height,
                        static_cast<std::size_t>(image.bytes_per_line), std::move(into));
  }
  RgbaImage out;
  out.width = width;
  out.height = height;
  out.pixels = std::move(into);
  out.pixels.clear();
  out.pixels.reserve(static_cast<std::size_t>(width) * height * 4);
  int red_shift = mask_shift(image.red_mask);
  int green_shift = mask_shift(image.green_mask);
  int blue_shift = mask_shift(image.blue_mask);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      unsigned long pixel = XGetPixel(&image, static_cast<int>(x), static_cast<int>(y));
      out.pixels.push_back(channel(pixel, image.red_mask, red_shift));
      out.pixels.push_back(channel(pixel, image.green_mask, green_shift));
      out.pixels.push_back(channel(pixel, image.blue_mask, blue_shift));
      out.pixels.push_back(255);
    }
  }
  return out;
}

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

  Atom atom(const char* name) { return XInternAtom(display.get(), name, False); }

  // A property's items; empty when absent or of another type or format.
  template <class Item>
  std::vector<Item> property(Window window, Atom name, Atom type, int format) {
    Atom actual_type = 0;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* raw = nullptr;
    int status = XGetWindowProperty(display.get(), window, name, 0, std::numeric_limits<long>::max() / 4, False, type,
                                    &actual_type, &actual_format, &count, &remaining, &raw);
    XPtr<unsigned char> data(raw);
    if (status != Success || actual_type != type || actual_format != format || data == nullptr) return {};
    // Xlib hands 32-bit items as longs.
    std::vector<Item> items;
    items.reserve(count);
    if (format == 32) {
      auto* values = reinterpret_cast<unsigned long*>(data.get());
      for (unsigned long i = 0; i < count; ++i) items.push_back(static_cast<Item>(values[i]));
    } else {
      auto* values = reinterpret_cast<Item*>(data.get());
      items.assign(values, values + count);
    }
    return items;
  }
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

namespace {

std::string window_title(X11Screen::Connection& c, Window window) {
  auto utf8 = c.property<char>(window, c.atom("_NET_WM_NAME"), c.atom("UTF8_STRING"), 8);
  if (!utf8.empty()) return std::string(utf8.begin(), utf8.end());
  XTextProperty text{};
  if (!XGetWMName(c.display.get(), window, &text) || text.value == nullptr) return {};
  XPtr<unsigned char> value(text.value);
  char** list = nullptr;
  int count = 0;
  std::string title;
  if (Xutf8TextPropertyToTextList(c.display.get(), &text, &list, &count) >= Success && list != nullptr) {
    if (count > 0 && list[0] != nullptr) title = list[0];
    XFreeStringList(list);
  }
  return title;
}

bool is_minimised(X11Screen::Connection& c, Window window) {
  Atom hidden = c.atom("_NET_WM_STATE_HIDDEN");
  for (Atom state : c.property<Atom>(window, c.atom("_NET_WM_STATE"), XA_ATOM, 32)) {
    if (state == hidden) return true;
  }
  Atom wm_state = c.atom("WM_STATE");
  auto icccm = c.property<long>(window, wm_state, wm_state, 32);
  return !icccm.empty() && icccm[0] == IconicState;
}

// The rectangle of a managed client, grown by the frame its window manager reports.
std::optional<ScreenRect> client_outer_rect(X11Screen::Connection& c, Window window) {
  Display* display = c.display.get();
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
  if (attributes.map_state != IsViewable) return std::nullopt;
  int x = 0;
  int y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, window, c.root, 0, 0, &x, &y, &child)) return std::nullopt;
  ScreenRect rect{x - attributes.border_width, y - attributes.border_width,
                  x + attributes.width + attributes.border_width, y + attributes.height + attributes.border_width};
  auto extents = c.property<long>(window, c.atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32);
  if (extents.size() == 4) {
    rect.left -= static_cast<std::int32_t>(extents[0]);
    rect.right += static_cast<std::int32_t>(extents[1]);
    rect.top -= static_cast<std::int32_t>(extents[2]);
    rect.bottom += static_cast<std::int32_t>(extents[3]);
  }
  return rect;
}

// The client inside a frame of a window manager without the stacking list: the topmost
// descendant that carries WM_STATE, or the window itself when none does.
std::optional<Window> client_with_state(X11Screen::Connection& c, Window window, int depth) {
  Atom wm_state = c.atom("WM_STATE");
  if (!c.property<long>(window, wm_state, wm_state, 32).empty()) return window;
  if (depth == 3) return std::nullopt;
  Window root_return = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(c.display.get(), window, &root_return, &parent, &children, &count)) return std::nullopt;
  XPtr<Window> owned(children);
  for (unsigned int i = count; i > 0; --i) {
    if (auto found = client_with_state(c, children[i - 1], depth + 1)) return found;
  }
  return std::nullopt;
}

Window find_client(X11Screen::Connection& c, Window top) { return client_with_state(c, top, 0).value_or(top); }

void list_managed(X11Screen::Connection& c, const std::vector<Window>& bottom_to_top, std::vector<ListedWindow>& out) {
  // Topmost first.
  for (std::size_t i = bottom_to_top.size(); i-- > 0;) {
    Window window = bottom_to_top[i];
    if (is_minimised(c, window)) continue;
    std::string title = window_title(c, window);
    if (title.empty()) continue;
    auto rect = client_outer_rect(c, window);
    if (!rect) continue;
    out.push_back(ListedWindow{*rect, std::move(title)});
  }
}

void list_tree(X11Screen::Connection& c, std::vector<ListedWindow>& out) {
  Display* display = c.display.get();
  Window root_return = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, c.root, &root_return, &parent, &children, &count)) return;
  XPtr<Window> owned(children);
  for (unsigned int i = count; i > 0; --i) {
    Window top = children[i - 1];
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, top, &attributes) || attributes.map_state != IsViewable) continue;
    Window client = find_client(c, top);
    if (is_minimised(c, client)) continue;
    std::string title = window_title(c, client);
    if (title.empty()) continue;
    // The top-level is the frame when there is one, so its geometry is the outer rectangle.
    ScreenRect rect{attributes.x, attributes.y, attributes.x + attributes.width + 2 * attributes.border_width,
                    attributes.y + attributes.height + 2 * attributes.border_width};
    out.push_back(ListedWindow{rect, std::move(title)});
  }
}

}  // namespace

std::vector<ListedWindow> X11Screen::list_windows() {
  std::lock_guard lock(mutex_);
  auto connection = open_connection(connection_);
  if (!connection) return {};
  Connection& c = **connection;
  std::vector<ListedWindow> out;
  // Windows may vanish while they are read; their errors are trapped and they are skipped.
  ScopedTrap trap(c.display.get());
  auto stacking = c.property<Window>(c.root, c.atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW, 32);
  if (!stacking.empty()) {
    list_managed(c, stacking, out);
  } else {
    list_tree(c, out);
  }
  return out;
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
