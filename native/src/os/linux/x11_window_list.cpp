#include "os/linux/x11_window_list.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "base/x11/x11_owners.h"

namespace pictavo::os {

namespace {

using x11::XPtr;

struct Reader {
  Display* display;
  Window root;

  Atom atom(const char* name) const { return XInternAtom(display, name, False); }

  // A property's items; empty when absent or of another type or format.
  template <class Item>
  std::vector<Item> property(Window window, Atom name, Atom type, int format) const {
    Atom actual_type = 0;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* raw = nullptr;
    int status = XGetWindowProperty(display, window, name, 0, std::numeric_limits<long>::max() / 4, False, type,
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

std::string window_title(const Reader& c, Window window) {
  auto utf8 = c.property<char>(window, c.atom("_NET_WM_NAME"), c.atom("UTF8_STRING"), 8);
  if (!utf8.empty()) return std::string(utf8.begin(), utf8.end());
  XTextProperty text{};
  if (!XGetWMName(c.display, window, &text) || text.value == nullptr) return {};
  XPtr<unsigned char> value(text.value);
  char** list = nullptr;
  int count = 0;
  std::string title;
  if (Xutf8TextPropertyToTextList(c.display, &text, &list, &count) >= Success && list != nullptr) {
    x11::TextListPtr owned(list);
    if (count > 0 && list[0] != nullptr) title = list[0];
  }
  return title;
}

bool is_minimised(const Reader& c, Window window) {
  Atom hidden = c.atom("_NET_WM_STATE_HIDDEN");
  for (Atom state : c.property<Atom>(window, c.atom("_NET_WM_STATE"), XA_ATOM, 32)) {
    if (state == hidden) return true;
  }
  Atom wm_state = c.atom("WM_STATE");
  auto icccm = c.property<long>(window, wm_state, wm_state, 32);
  return !icccm.empty() && icccm[0] == IconicState;
}

// The rectangle of a managed client, grown by the frame its window manager reports.
std::optional<ScreenRect> client_outer_rect(const Reader& c, Window window) {
  Display* display = c.display;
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
std::optional<Window> client_with_state(const Reader& c, Window window, int depth) {
  Atom wm_state = c.atom("WM_STATE");
  if (!c.property<long>(window, wm_state, wm_state, 32).empty()) return window;
  if (depth == 3) return std::nullopt;
  Window root_return = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(c.display, window, &root_return, &parent, &children, &count)) return std::nullopt;
  XPtr<Window> owned(children);
  for (unsigned int i = count; i > 0; --i) {
    if (auto found = client_with_state(c, children[i - 1], depth + 1)) return found;
  }
  return std::nullopt;
}

Window find_client(const Reader& c, Window top) { return client_with_state(c, top, 0).value_or(top); }

void list_managed(const Reader& c, const std::vector<Window>& bottom_to_top, std::vector<ListedWindow>& out) {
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

void list_tree(const Reader& c, std::vector<ListedWindow>& out) {
  Display* display = c.display;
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

std::vector<ListedWindow> list_top_windows(Display* display, unsigned long root) {
  Reader c{display, root};
  std::vector<ListedWindow> out;
  auto stacking = c.property<Window>(c.root, c.atom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW, 32);
  if (!stacking.empty()) {
    list_managed(c, stacking, out);
  } else {
    list_tree(c, out);
  }
  return out;
}

}  // namespace pictavo::os
