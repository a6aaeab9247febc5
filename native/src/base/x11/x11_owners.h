#pragma once
// Owners of what Xlib hands over to its caller: a connection is closed once, and the memory of
// a reply (a property, a window's children) freed once.
#include <X11/Xlib.h>

#include <memory>

#include "base/free_with.h"

namespace pictavo::x11 {

using DisplayPtr = std::unique_ptr<Display, FreeWith<XCloseDisplay>>;
template <class T>
using XPtr = std::unique_ptr<T, FreeWith<XFree>>;

}  // namespace pictavo::x11
