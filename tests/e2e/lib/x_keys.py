"""Key grabs and keyboard state of an X client of the tests' own, through libX11 (ctypes), for
the global-shortcut tests. Run as a program it holds one grab and reports what it gets:

    python3 x_keys.py <keysym> <modifier mask>

prints "grabbed" or "refused", then "press <keycode> <time>" / "release <keycode> <time>" for
every key event that reaches it, until it is ended."""

import ctypes
import ctypes.util
import sys

SHIFT, LOCK, CONTROL, MOD1, MOD2, MOD3, MOD4, MOD5 = (1 << i for i in range(8))
KEY_PRESS, KEY_RELEASE = 2, 3
BAD_ACCESS = 10


class _XErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p), ("resourceid", ctypes.c_ulong),
                ("serial", ctypes.c_ulong), ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


class _XKeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xkey", _XKeyEvent), ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_XErrorEvent))


def _library():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    V, U = ctypes.c_void_p, ctypes.c_uint
    x.XOpenDisplay.restype, x.XOpenDisplay.argtypes = V, [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [V]
    x.XDefaultRootWindow.restype, x.XDefaultRootWindow.argtypes = ctypes.c_ulong, [V]
    x.XStringToKeysym.restype, x.XStringToKeysym.argtypes = ctypes.c_ulong, [ctypes.c_char_p]
    x.XKeysymToKeycode.restype, x.XKeysymToKeycode.argtypes = ctypes.c_ubyte, [V, ctypes.c_ulong]
    x.XGrabKey.argtypes = [V, ctypes.c_int, U, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int]
    x.XUngrabKey.argtypes = [V, ctypes.c_int, U, ctypes.c_ulong]
    x.XSync.argtypes = [V, ctypes.c_int]
    x.XNextEvent.argtypes = [V, ctypes.POINTER(_XEvent)]
    x.XSetErrorHandler.restype, x.XSetErrorHandler.argtypes = V, [_ERROR_HANDLER]
    x.XQueryPointer.argtypes = [V, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + \
        [ctypes.POINTER(ctypes.c_int)] * 4 + [ctypes.POINTER(U)]
    return x


class XKeys:
    """One connection to the display."""

    def __init__(self, display):
        self.x = _library()
        self.errors = []
        # Only this helper's process: the program under test is another one.
        self._handler = _ERROR_HANDLER(lambda _d, event: self.errors.append(event.contents.error_code) or 0)
        self.x.XSetErrorHandler(self._handler)
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display)
        self.root = self.x.XDefaultRootWindow(self.display)

    def keycode(self, keysym):
        return self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(keysym.encode()))

    def grab(self, keysym, modifiers):
        """True when the grab is ours, False when another client holds the combination."""
        self.errors.clear()
        self.x.XGrabKey(self.display, self.keycode(keysym), modifiers, self.root, 0, 1, 1)
        self.x.XSync(self.display, 0)
        return BAD_ACCESS not in self.errors

    def modifier_state(self):
        """The modifier and lock bits the server reports now."""
        ulong, integer, mask = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_uint()
        self.x.XQueryPointer(self.display, self.root, ctypes.byref(ulong), ctypes.byref(ulong), ctypes.byref(integer),
                             ctypes.byref(integer), ctypes.byref(integer), ctypes.byref(integer), ctypes.byref(mask))
        return mask.value

    def events(self):
        """Yields (kind, keycode, time) for the key events that reach this connection."""
        event = _XEvent()
        while True:
            self.x.XNextEvent(self.display, ctypes.byref(event))
            if event.type in (KEY_PRESS, KEY_RELEASE):
                kind = "press" if event.type == KEY_PRESS else "release"
                yield kind, event.xkey.keycode, event.xkey.time

    def close(self):
        self.x.XCloseDisplay(self.display)


def wait_until_held(display, keysym, modifiers, wait_until):
    """Until another client (the program) holds the combination: a grab of our own is refused."""
    keys = XKeys(display)
    try:
        def held():
            if keys.grab(keysym, modifiers):
                keys.x.XUngrabKey(keys.display, keys.keycode(keysym), modifiers, keys.root)
                keys.x.XSync(keys.display, 0)
                return False
            return True
        wait_until(held, 60, what="the shortcut %s" % keysym)
    finally:
        keys.close()


def _hold(keysym, modifiers):
    import os
    keys = XKeys(os.environ["DISPLAY"])
    print("grabbed" if keys.grab(keysym, modifiers) else "refused", flush=True)
    for kind, keycode, time in keys.events():
        print(kind, keycode, time, flush=True)


if __name__ == "__main__":
    _hold(sys.argv[1], int(sys.argv[2]))
