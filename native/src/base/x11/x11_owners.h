#pragma once
// Owners of what Xlib hands over to its caller: a connection, closed once, and the memory Xlib
// allocated for a reply, freed once.
#include <X11/Xlib.h>

#include <memory>

namespace pictavo::x11 {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};
template <class T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

}  // namespace pictavo::x11
