#include "base/x11/x11_owners.h"

#include <X11/Xutil.h>

namespace pictavo::x11 {

int destroy_image(XImage* image) { return XDestroyImage(image); }

}  // namespace pictavo::x11
