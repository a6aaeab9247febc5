"""The screen's top-level windows and synthetic input, through a libX11 and XTEST connection of
the tests' own (ctypes): quick enough to act the moment a window maps."""

import ctypes
import ctypes.util

IS_VIEWABLE = 2


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormaps", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_IGNORE_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda _d, _e: 0)


class XPointer:
    def __init__(self, display):
        V, UL = ctypes.c_void_p, ctypes.c_ulong
        x = self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        t = self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x.XOpenDisplay.restype, x.XOpenDisplay.argtypes = V, [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [V]
        x.XDefaultRootWindow.restype, x.XDefaultRootWindow.argtypes = UL, [V]
        x.XQueryTree.argtypes = [V, UL, ctypes.POINTER(UL), ctypes.POINTER(UL), ctypes.POINTER(ctypes.POINTER(UL)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [V, UL, ctypes.POINTER(XWindowAttributes)]
        x.XFree.argtypes = [V]
        x.XFlush.argtypes = [V]
        x.XStringToKeysym.restype, x.XStringToKeysym.argtypes = UL, [ctypes.c_char_p]
        x.XKeysymToKeycode.restype, x.XKeysymToKeycode.argtypes = ctypes.c_ubyte, [V, UL]
        t.XTestFakeMotionEvent.argtypes = [V, ctypes.c_int, ctypes.c_int, ctypes.c_int, UL]
        t.XTestFakeButtonEvent.argtypes = [V, ctypes.c_uint, ctypes.c_int, UL]
        t.XTestFakeKeyEvent.argtypes = [V, ctypes.c_uint, ctypes.c_int, UL]
        # Windows come and go between listing and asking.
        x.XSetErrorHandler(_IGNORE_ERRORS)
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display)
        self.root = x.XDefaultRootWindow(self.display)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def viewable_of_size(self, width, height):
        """The viewable children of the root that are `width` x `height`."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return set()
        found = set()
        attributes = XWindowAttributes()
        for i in range(count.value):
            if (self.x.XGetWindowAttributes(self.display, children[i], ctypes.byref(attributes))
                    and attributes.map_state == IS_VIEWABLE
                    and (attributes.width, attributes.height) == (width, height)):
                found.add(children[i])
        if children:
            self.x.XFree(children)
        return found

    def keys(self, *keysyms):
        """Presses the keys in order, then releases them in reverse order."""
        codes = [self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(k.encode())) for k in keysyms]
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.display, code, True, 0)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.display, code, False, 0)
        self.x.XFlush(self.display)

    def click(self, x, y, button=1):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.xtst.XTestFakeButtonEvent(self.display, button, True, 0)
        self.xtst.XTestFakeButtonEvent(self.display, button, False, 0)
        self.x.XFlush(self.display)
