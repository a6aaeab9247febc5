#pragma once
// Owners of what Xlib hands over to its caller: a connection is closed once, and the memory of a
// reply (a property, a window's children, a text list, a modifier map) or an image freed once,
// with the call its kind needs.
#include <X11/Xlib.h>

#include <memory>

#include "base/free_with.h"

namespace pictavo::x11 {

// Xlib destroys an image through a macro; an owner needs a function to call.
int destroy_image(XImage* image);

using DisplayPtr = std::unique_ptr<Display, FreeWith<XCloseDisplay>>;
template <class T>
using XPtr = std::unique_ptr<T, FreeWith<XFree>>;
using ImagePtr = std::unique_ptr<XImage, FreeWith<destroy_image>>;
using TextListPtr = std::unique_ptr<char*, FreeWith<XFreeStringList>>;
using ModifierMapPtr = std::unique_ptr<XModifierKeymap, FreeWith<XFreeModifiermap>>;

}  // namespace pictavo::x11
