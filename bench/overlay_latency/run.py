"""From the region shortcut to the frozen screen on the overlay, measured from outside the program.

Starts the test build with the real pages under a private Xvfb (plus openbox), presses the region
shortcut (Ctrl+Shift+2) through XTEST from its own X connection, and timestamps on one wall clock:
  t0       just before the synthetic press of the shortcut's last key
  t_bmp    the mtime of frames/capture-*.bmp (the end of the BMP write)
  t_map    a new full-screen window becomes viewable (polled through Xlib)
  t_pixels a small central area of the root window first equals the captured BMP
  t_nav    the overlay page's performance.timeOrigin (navigation start)
  t_loaded the page script's first line in the overlay page
  t_drawn  the first animation frame after the overlay drew #screen and its tool (page ready)
From t_pixels until a second after t_drawn the same area is read back again and again: any read
that differs from the BMP (the page's loading notice or an empty frame showing through) is
counted as a flash. Reads between t_map and t_pixels that are all black (a window shown before
anything is drawn in it) are counted apart.
With --presses the measured capture gets a press of the first button every 10 ms from t0 on, each
at its own point of a grid left of the centre, instead of the centre reads; the fixed region's
tool draws a 16 x 16 box at a press it takes, so the first box drawn at one of the points names
the first press taken:
  t_press  when that press was sent (the first accepted press)
  t_taken  when the page drew the box for it
With --tool it measures the fixed region's dim on screen instead, read back left of the box, and
when the page has the frozen pixels.
With --preview it measures the full screen shortcut (Ctrl+Shift+4) until the preview window shows
the captured picture, read back at the centre of its stage (--warm N: after N earlier full screen
captures whose previews were closed with Escape).
Usage: python3 bench/overlay_latency/run.py [--runs N] [--sizes 1920x1080,3840x2160] [--warm [N]] [--presses]
                                           [--tool] [--preview] [--idle SECONDS]
  --warm measures a later capture (the program's second; with N, the one after N earlier ones)
  instead of its first after start; --idle waits that long before the measured capture.
Needs the build of pictavo_e2e (PICTAVO_E2E_PROGRAM, default build-e2e)."""

import argparse
import ctypes
import glob
import json
import os
import statistics
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "lib"))
import pictavo_e2e  # noqa: E402
from pictavo_e2e import Session, check, wait_until  # noqa: E402
from x_keys import CONTROL, SHIFT, wait_until_held  # noqa: E402
from x_pointer import XWindowAttributes  # noqa: E402

REAL_PAGES = {"PICTAVO_E2E_REAL_PAGES": "1"}
PATCH = 48  # side of the central square compared against the BMP

SCRIPT = """
const core = window.__PICTAVO__.core;
const page = location.pathname;
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
if (page.endsWith('overlay.html')) {
  const loaded = Date.now();
  // Where the selection is drawn, each time it changes: a box at a press's point is that press
  // taken by the tool. Read at each release too: presses handed over together change the box
  // several times in one task, which an observer would see only once.
  const selection = document.getElementById('selection');
  let last = null;
  const seeBox = () => {
    const at = [parseFloat(selection.style.left), parseFloat(selection.style.top)];
    if (Number.isNaN(at[0]) || (last && at[0] === last[0] && at[1] === last[1])) return;
    last = at;
    report('box', {at: at, time: Date.now()});
  };
  window.addEventListener('pointerup', seeBox);
  new MutationObserver(seeBox).observe(selection, {attributes: true, attributeFilter: ['style']});
  let drawn = null;
  // The page has the frozen pixels once it has let go of its loading notice.
  for (let i = 0; i < 4000; i++) {
    await frame();
    if (!document.getElementById('loading')) { drawn = Date.now(); break; }
  }
  report('drawn', {loaded: loaded, drawn: drawn, origin: performance.timeOrigin});
  // The page's own load cannot be split from here: replay its steps once, timed, on the same
  // file, late enough not to hold up the first paint being measured; then the other ways of
  // turning the file into canvas pixels, for comparison.
  await pause(4000);
  const replay = {};
  let mark = performance.now();
  const step = (name) => { const now = performance.now(); replay[name] = now - mark; mark = now; };
  const payload = await core.call_command('get_capture');
  step('get_capture');
  const url = `${core.file_url(payload.imagePath)}?v=${Date.now()}`;
  const response = await fetch(url);
  const buffer = await response.arrayBuffer();
  step('fetch');
  const pixels = bmpPixels(buffer);
  step('parse');
  const scratch = document.createElement('canvas');
  scratch.width = payload.width;
  scratch.height = payload.height;
  const context = scratch.getContext('2d', {willReadFrequently: true});
  context.putImageData(pixels, 0, 0);
  context.getImageData(0, 0, 1, 1);
  step('put');
  const blob = await (await fetch(`${url}1`)).blob();
  step('fetch_blob');
  const objectUrl = URL.createObjectURL(blob);
  const image = new Image();
  image.src = objectUrl;
  await image.decode();
  step('decoder');
  context.drawImage(image, 0, 0);
  context.getImageData(0, 0, 1, 1);
  step('draw_decoded');
  URL.revokeObjectURL(objectUrl);
  const bitmap = await createImageBitmap(blob);
  step('bitmap');
  context.drawImage(bitmap, 0, 0);
  context.getImageData(0, 0, 1, 1);
  step('draw_bitmap');
  // Over the backdrop the page keeps the pixels as image data and paints none of them.
  const kept = typeof screenPixels !== 'undefined' && screenPixels ? screenPixels : document.getElementById('screen');
  report('overlay', {replay: replay, bytes: buffer.byteLength, canvas: [kept.width, kept.height]});
} else if (page.includes('preview')) {
  const loaded = Date.now();
  const picture = document.getElementById('preview-image');
  let srcSet = picture.getAttribute('src') ? -1 : null;
  let loadAt = null;
  new MutationObserver(() => { if (srcSet === null) srcSet = Date.now(); })
    .observe(picture, {attributes: true, attributeFilter: ['src']});
  picture.addEventListener('load', () => { loadAt = Date.now(); });
  let shown = null;
  for (let i = 0; i < 4000; i++) {
    if (picture.complete && picture.naturalWidth > 0) { await frame(); shown = Date.now(); break; }
    await frame();
  }
  report('preview', {loaded: loaded, shown: shown, origin: performance.timeOrigin, src: srcSet, load: loadAt});
} else {
  await core.call_command('set_capture_sound', {sound: 'off'}).catch(() => {});
  await pause(1500);  // the shell's spare view is made after start-up
  report('ready', {});
}
"""


class SizedSession(Session):
    """The harness's session on an Xvfb of the given size."""

    def __init__(self, name, size):
        super().__init__(name, wm=True)
        self.size = size

    def _start_xvfb(self):
        # The harness fixes the screen at 1080p: swap the size in its Xvfb command line only.
        original = pictavo_e2e.subprocess.Popen
        size = "%dx%dx24" % self.size

        def sized(command, *args, **kwargs):
            if command and command[0] == "Xvfb":
                command = [size if part == "1920x1080x24" else part for part in command]
            return original(command, *args, **kwargs)
        pictavo_e2e.subprocess.Popen = sized
        try:
            return super()._start_xvfb()
        finally:
            pictavo_e2e.subprocess.Popen = original


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Probe:
    """A private Xlib connection: viewable full-screen top-level windows and small root grabs."""

    def __init__(self, display, size):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                      ctypes.POINTER(ctypes.c_uint)]
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x.XStringToKeysym.restype, self.x.XStringToKeysym.argtypes = ctypes.c_ulong, [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        # Windows come and go between listing and asking: such errors are expected, not fatal.
        self._ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        self.x.XSetErrorHandler(self._ignore)
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.display = self.x.XOpenDisplay(display.encode())
        check(self.display, "cannot open " + display)
        self.root = self.x.XDefaultRootWindow(self.display)
        self.size = size

    def close(self):
        self.x.XCloseDisplay(ctypes.c_void_p(self.display))

    def click(self, x, y):
        """A synthetic press and release of the first button at root coordinates, through XTEST."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, True, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, False, 0)
        self.x.XFlush(self.display)

    def keycode(self, keysym):
        return self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(keysym.encode()))

    def hold_modifiers(self, keysyms, down):
        for keysym in keysyms:
            self.xtst.XTestFakeKeyEvent(self.display, self.keycode(keysym), down, 0)
        self.x.XFlush(self.display)

    def tap(self, keysym):
        """A synthetic press and release of one key, through XTEST."""
        code = self.keycode(keysym)
        self.xtst.XTestFakeKeyEvent(self.display, code, True, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, False, 0)
        self.x.XFlush(self.display)

    def viewable_children(self):
        """(window, x, y, width, height) of each viewable child of the root, bottom to top."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        found = []
        attributes = XWindowAttributes()
        for i in range(count.value):
            window = children[i]
            if (self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
                    and attributes.map_state == 2):
                found.append((window, attributes.x, attributes.y, attributes.width, attributes.height))
        if children:
            self.x.XFree(children)
        return found

    def full_screen_windows(self):
        return {w for w, _, _, width, height in self.viewable_children() if (width, height) == self.size}

    def top_window_at(self, x, y, narrower_than):
        """The topmost viewable child of the root narrower than `narrower_than` that holds the
        point, or None."""
        holding = [w for w, left, top, width, height in self.viewable_children()
                   if width < narrower_than and left <= x < left + width and top <= y < top + height]
        return holding[-1] if holding else None

    def viewable(self, window):
        attributes = XWindowAttributes()
        return bool(self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
                    and attributes.map_state == 2)

    def grab(self, left, top, width, height):
        """Rows of RGB bytes of the root window area."""
        image = self.x.XGetImage(self.display, self.root, left, top, width, height, 0xFFFFFFFF, 2)
        check(image and image.contents.bits_per_pixel == 32, "unexpected root image")
        line = image.contents.bytes_per_line
        raw = ctypes.string_at(image.contents.data, line * height)
        self.x.XFree(image.contents.data)
        self.x.XFree(image)
        rows = []
        for y in range(height):
            row = raw[y * line:y * line + width * 4]
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            rows.append(bytes(rgb))
        return rows


def bmp_patch(path, left, top, width, height):
    """Rows of RGB bytes of an area of a 32-bit bottom-up BMP; None while the file is still being
    written. Reads only those rows: reading a whole 4K frame would take longer than what is
    measured."""
    with open(path, "rb") as f:
        header = f.read(54)
        if len(header) < 54:
            return None
        check(header[:2] == b"BM", "not a BMP: " + path)
        offset = struct.unpack_from("<I", header, 10)[0]
        full_width, full_height = struct.unpack_from("<ii", header, 18)
        check(struct.unpack_from("<H", header, 28)[0] == 32 and full_height > 0, "unexpected BMP layout")
        if os.fstat(f.fileno()).st_size < offset + full_width * full_height * 4:
            return None
        rows = []
        for y in range(top, top + height):
            f.seek(offset + (full_height - 1 - y) * full_width * 4 + left * 4)
            row = f.read(width * 4)
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            rows.append(bytes(rgb))
        return rows


def wait_for_shortcut(display):
    """Until the program holds the region shortcut."""
    wait_until_held(display, "2", CONTROL | SHIFT, wait_until)


def drawn_report(program, skip=0):
    """The `skip`+1-th overlay's drawn report, once it has come."""
    found = [r["value"] for r in program.reports() if isinstance(r, dict) and r.get("tag") == "drawn"]
    return found[skip] if len(found) > skip else None


def nth_report(program, tag, index, timeout=30):
    def find():
        found = [r["value"] for r in program.reports() if isinstance(r, dict) and r.get("tag") == tag]
        return [found[index]] if len(found) > index else None
    return wait_until(find, timeout, what="report %s #%d" % (tag, index + 1))[0]


def throwaway_capture(s, probe, program, index):
    """One capture whose overlay is closed again with Escape once its page has reported, so
    that the measured one is a later capture of the same program (warm buffers, warm views)."""
    probe.hold_modifiers(["Control_L", "Shift_L"], True)
    probe.tap("2")
    probe.hold_modifiers(["Shift_L", "Control_L"], False)
    nth_report(program, "overlay", index, timeout=60)
    probe.tap("Escape")
    wait_until(lambda: not probe.full_screen_windows(), 30, what="the first overlay to close")
    # The shell makes its next spare view a second after the last page loaded.
    time.sleep(2.0)


def started_program(s, probe, earlier):
    """The test build with the real pages, holding its shortcut, after `earlier` captures."""
    program = s.start_probe(SCRIPT, env=REAL_PAGES)
    program.wait_report("ready", timeout=60)
    wait_for_shortcut(s.display)
    for done in range(earlier):
        throwaway_capture(s, probe, program, done)
    # An idle spell: what the captures before kept is let go after five minutes unused.
    time.sleep(IDLE_SECONDS[0])
    return program


IDLE_SECONDS = [0.0]  # set from --idle
PRESS_STEP = 0.010  # seconds between presses
PRESS_SPACING = 24  # pixels between press points, more than the 16-pixel box a press draws


def press_points(size):
    """The grid of press points: left of the centred 440 x 440 box, clear of the top tool bar,
    the main window and the centre window, each one outside the box the one before it drew."""
    width, height = size
    right = width // 2 - 220 - 2 * PRESS_SPACING
    return [(x, y) for y in range(200, height - 300, PRESS_SPACING) for x in range(40, right, PRESS_SPACING)]


def press_run(size, index, earlier):
    width, height = size
    with SizedSession("overlay-presses-%dx%d-%d" % (width, height, index), size) as s:
        s.xdotool("mousemove", width - 20, 20)
        probe = Probe(s.display, size)
        try:
            program = started_program(s, probe, earlier)
            boxes_before = len([r for r in program.reports() if isinstance(r, dict) and r.get("tag") == "box"])
            points = press_points(size)
            sent = []
            probe.hold_modifiers(["Control_L", "Shift_L"], True)
            t0 = time.time()
            probe.tap("2")
            probe.hold_modifiers(["Shift_L", "Control_L"], False)
            taken = None
            while taken is None and len(sent) < len(points):
                x, y = points[len(sent)]
                sent.append(time.time())
                probe.click(x, y)
                boxes = [r["value"] for r in program.reports() if isinstance(r, dict) and r.get("tag") == "box"]
                for box in boxes[boxes_before:]:
                    if None in box["at"]:
                        continue
                    at = tuple(int(round(v)) for v in box["at"])
                    if at in points[:len(sent)]:
                        taken = (points.index(at), box["time"] / 1000.0)
                        break
                time.sleep(max(0.0, sent[-1] + PRESS_STEP - time.time()))
            check(taken is not None, "no press was taken in %d presses" % len(sent))
            k, t_taken = taken
            return {
                "FIRST ACCEPTED PRESS (shortcut -> press sent)": (sent[k] - t0) * 1000.0,
                "shortcut -> box drawn for it": (t_taken - t0) * 1000.0,
                "presses before it": k,
            }
        finally:
            probe.close()


DIM_PATCH = 8  # side of the square read where the fixed region dims the frozen screen


def dimmed(patch, frozen):
    """Whether every channel of the read patch is the frozen one under the fixed region's dim
    (57 % of a near-black over it), give or take rounding."""
    for read_row, frozen_row in zip(patch, frozen):
        for read, value in zip(read_row, frozen_row):
            if abs(read - (0.43 * value + 0.57 * 8.5)) > 4:
                return False
    return True


def tool_run(size, index, earlier):
    """Shortcut -> the fixed region's dim on screen, read back at a point left of its box."""
    width, height = size
    left, top = width // 8, height // 2
    with SizedSession("overlay-tool-%dx%d-%d" % (width, height, index), size) as s:
        s.xdotool("mousemove", width - 20, 20)
        probe = Probe(s.display, size)
        try:
            program = started_program(s, probe, earlier)
            frames = os.path.join(s.cache_folder, "frames")
            old_bmps = set(glob.glob(os.path.join(frames, "capture-*.bmp")))
            probe.hold_modifiers(["Control_L", "Shift_L"], True)
            t0 = time.time()
            probe.tap("2")
            probe.hold_modifiers(["Shift_L", "Control_L"], False)
            frozen = None
            reads = []
            t_dim = None
            deadline = time.monotonic() + 60
            while t_dim is None and time.monotonic() < deadline:
                if not frozen:
                    found = sorted(set(glob.glob(os.path.join(frames, "capture-*.bmp"))) - old_bmps)
                    frozen = bmp_patch(found[0], left, top, DIM_PATCH, DIM_PATCH) if found else None
                reads.append((time.time(), probe.grab(left, top, DIM_PATCH, DIM_PATCH)))
                if frozen:
                    for answered, patch in reads:
                        if dimmed(patch, frozen):
                            t_dim = answered
                            break
                    reads = []
                time.sleep(0.002)
            check(t_dim is not None, "the fixed region's dim never showed")
            drawn = nth_report(program, "drawn", earlier)
            return {
                "TOOL ON SCREEN (shortcut -> dim read back)": (t_dim - t0) * 1000.0,
                "shortcut -> the page has the frozen pixels": drawn["drawn"] - t0 * 1000.0,
            }
        finally:
            probe.close()


MARK = bytes.fromhex("c03080")  # the colour of the window at the screen centre, in no page of ours
PANEL = 314  # the preview's export panel, right of the stage that centres the picture
BARS = 52 + 48  # the preview's title bar and the stage's tool row, above the picture


def full_screen_capture(probe):
    probe.hold_modifiers(["Control_L", "Shift_L"], True)
    t0 = time.time()
    probe.tap("4")
    probe.hold_modifiers(["Shift_L", "Control_L"], False)
    return t0


def marked(patch):
    return all(abs(a - b) <= 2 for row in patch for a, b in zip(row, MARK * (len(row) // 3)))


def preview_run(size, index, earlier):
    """Full screen shortcut -> the preview's picture on screen: the centre of the stage, where the
    fitted picture shows the centre of the screen, reads back as the window captured there. That
    window is narrower than the panel's offset, so the live desktop never shows it at that point."""
    width, height = size
    at = (width // 2 - PANEL // 2 - DIM_PATCH // 2, height // 2 + BARS // 2 - DIM_PATCH // 2)
    with SizedSession("preview-latency-%dx%d-%d" % (width, height, index), size) as s:
        s.test_window("Mark", "200x300+%d+%d" % (width // 2 - 100, height // 2 - 150), "#" + MARK.hex())
        s.xdotool("mousemove", width - 20, 20)
        probe = Probe(s.display, size)
        try:
            program = s.start_probe(SCRIPT, env=REAL_PAGES)
            program.wait_report("ready", timeout=60)
            wait_until_held(s.display, "4", CONTROL | SHIFT, wait_until)
            check(not marked(probe.grab(*at, DIM_PATCH, DIM_PATCH)), "the live desktop shows the mark")
            frames = os.path.join(s.cache_folder, "frames")
            for done in range(earlier):
                full_screen_capture(probe)
                nth_report(program, "preview", done, timeout=60)
                wait_until(lambda: marked(probe.grab(*at, DIM_PATCH, DIM_PATCH)), 30, what="an earlier preview")
                probe.tap("Escape")
                wait_until(lambda: not marked(probe.grab(*at, DIM_PATCH, DIM_PATCH)), 30,
                           what="an earlier preview to close")
                time.sleep(2.0)  # the shell's next spare view
            time.sleep(IDLE_SECONDS[0])
            old_pngs = set(glob.glob(os.path.join(frames, "preview-*.png")))
            before = {w for w, *_ in probe.viewable_children()}
            t0 = full_screen_capture(probe)
            t_map = t_shown = None
            deadline = time.monotonic() + 60
            while t_shown is None and time.monotonic() < deadline:
                if t_map is None and any(w not in before and w_width >= 700 and w_width < width
                                         for w, _, _, w_width, _ in probe.viewable_children()):
                    t_map = time.time()
                patch = probe.grab(*at, DIM_PATCH, DIM_PATCH)
                if marked(patch):
                    t_shown = time.time()
                time.sleep(0.002)
            check(t_shown is not None, "the preview never showed the picture")
            # Mapped before the picture showed, if the poll saw it.
            t_map = t_map or t_shown
            page = nth_report(program, "preview", earlier)
            # Until a second after the page's own picture, a read without the picture is a flash.
            reads = flashes = 0
            while time.time() * 1000.0 < page["shown"] + 1000.0:
                reads += 1
                patch = probe.grab(*at, DIM_PATCH, DIM_PATCH)
                if not marked(patch) and os.environ.get("DBG"):
                    print("flash", round((time.time() - t0) * 1000), patch[0][:6].hex(), patch[4][12:18].hex(),
                          "page shown", round(page["shown"] - t0 * 1000), "load", round(page["load"] - t0 * 1000))
                flashes += not marked(patch)
                time.sleep(0.002)
            png = sorted(set(glob.glob(os.path.join(frames, "preview-*.png"))) - old_pngs)
            ms = lambda v: v * 1000.0  # noqa: E731
            result = {
                "PREVIEW PICTURE ON SCREEN (shortcut -> read back)": ms(t_shown - t0),
                "shortcut -> window mapped (at most)": ms(t_map - t0),
                "shortcut -> preview PNG written": ms(os.stat(png[0]).st_mtime - t0) if png else float("nan"),
                "shortcut -> page navigation start": page["origin"] - ms(t0),
                "shortcut -> page script": page["loaded"] - ms(t0),
                "shortcut -> page's picture loaded (+1 frame)": page["shown"] - ms(t0),
                "shortcut -> image source set": (page["src"] or 0) - ms(t0),
                "shortcut -> image load event": (page["load"] or 0) - ms(t0),
                "reads until a second after the page's picture": reads,
                "reads without the picture (flashes)": flashes,
            }
            return result
        finally:
            probe.close()


def one_run(size, index, earlier):
    width, height = size
    cx, cy = width // 2 - PATCH // 2, height // 2 - PATCH // 2
    with SizedSession("overlay-latency-%dx%d-%d" % (width, height, index), size) as s:
        # A window under the centre that goes once the image is frozen: only the frozen image
        # still shows it, so the live screen cannot pass for the overlay.
        s.test_window("Centre window", "300x220+%d+%d" % (width // 2 - 150, height // 2 - 110), "#3050c0")
        centre = s._helpers[-1]
        s.xdotool("mousemove", width - 20, 20)
        probe = Probe(s.display, size)
        try:
            program = started_program(s, probe, earlier)
            old_bmps = set(glob.glob(os.path.join(s.cache_folder, "frames", "capture-*.bmp")))
            before = probe.full_screen_windows()
            # The centre window's frame (the main window may lie over it; the capture hides that).
            centre_frame = probe.top_window_at(width // 2, height // 2, narrower_than=400)
            check(centre_frame, "the centre window is not there")
            probe.hold_modifiers(["Control_L", "Shift_L"], True)
            t0 = time.time()
            probe.tap("2")
            probe.hold_modifiers(["Shift_L", "Control_L"], False)
            frames = os.path.join(s.cache_folder, "frames")
            t_map = t_gone = t_pixels = t_drawn = None
            expected = bmp = None
            reads = flashes = blacks = 0
            flash_times = []
            # Reads of the centre with the time each answer came, compared once the BMP is read.
            pending = []
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                now = time.time()
                if bmp is None:
                    found = sorted(set(glob.glob(os.path.join(frames, "capture-*.bmp"))) - old_bmps)
                    if found:
                        bmp = found[0]
                        centre.kill()
                elif t_gone is None and not probe.viewable(centre_frame):
                    # From here on the live screen no longer shows what the BMP shows at the centre.
                    t_gone = time.time()
                if t_map is None and probe.full_screen_windows() - before:
                    t_map = now
                if expected is None and bmp is not None:
                    expected = bmp_patch(bmp, cx, cy, PATCH, PATCH)
                    if expected is not None:
                        check(bytes.fromhex("3050c0") in expected[0], "the centre window is not in the captured image")
                if t_map is not None and t_gone is not None:
                    asked = time.time()
                    patch = probe.grab(cx, cy, PATCH, PATCH)
                    pending.append((time.time(), patch))
                    if os.environ.get("DBG"):
                        print("asked", round((asked - t0) * 1000), "map", round((t_map - t0) * 1000))
                if expected is not None:
                    for answered, patch in pending:
                        same = patch == expected
                        if os.environ.get("DBG") and t_pixels is None:
                            print("read", round((answered - t0) * 1000), patch[0][:6].hex(), patch[24][60:66].hex(),
                                  same)
                        if t_pixels is None:
                            if same:
                                t_pixels = answered
                            elif not any(any(row) for row in patch):
                                blacks += 1
                        else:
                            reads += 1
                            if not same:
                                flashes += 1
                                flash_times.append(answered)
                    pending = []
                if t_pixels is not None:
                    if t_drawn is None:
                        drawn = drawn_report(program, earlier)
                        t_drawn = drawn and drawn["drawn"] / 1000.0
                    if t_drawn is not None and time.time() > t_drawn + 1.0:
                        break
                time.sleep(0.002)
            check(t_pixels is not None, "the overlay never showed the frozen screen")
            check(t_drawn is not None, "the overlay page never drew")
            overlay = nth_report(program, "overlay", earlier)
            overlay.update(nth_report(program, "drawn", earlier))
            check(overlay["canvas"] == list(size), "overlay canvas %r" % overlay["canvas"])
            t_bmp = os.stat(bmp).st_mtime
            ms = lambda v: v * 1000.0  # noqa: E731
            return {
                "shortcut -> window mapped": ms(t_map - t0),
                "shortcut -> BMP written": ms(t_bmp - t0),
                "shortcut -> live centre window gone": ms(t_gone - t0),
                "window mapped -> frozen pixels on screen": ms(t_pixels - t_map),
                "mapped -> page navigation start": overlay["origin"] - ms(t_map),
                "navigation start -> page script": overlay["loaded"] - overlay["origin"],
                "page script -> #screen and tool drawn": overlay["drawn"] - overlay["loaded"],
                "  replayed: get_capture": overlay["replay"]["get_capture"],
                "  replayed: fetch + arrayBuffer": overlay["replay"]["fetch"],
                "  replayed: BMP rows -> ImageData": overlay["replay"]["parse"],
                "  replayed: putImageData": overlay["replay"]["put"],
                "  (other way) fetch + blob": overlay["replay"]["fetch_blob"],
                "  (other way) image decoder": overlay["replay"]["decoder"],
                "  (other way) drawImage of it": overlay["replay"]["draw_decoded"],
                "  (other way) createImageBitmap": overlay["replay"]["bitmap"],
                "  (other way) drawImage of that": overlay["replay"]["draw_bitmap"],
                "FIRST FROZEN PIXELS (shortcut -> pixels)": ms(t_pixels - t0),
                "PAGE READY (shortcut -> UI drawn)": overlay["drawn"] - ms(t0),
                "reads of the centre after the first match": reads,
                "reads that differed (flashes)": flashes,
                "black reads before the first match": blacks,
                "bmp_bytes": os.path.getsize(bmp),
                "flash_times": [round(ms(t - t0)) for t in flash_times[:6]],
            }
        finally:
            probe.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--warm", type=int, nargs="?", const=1, default=0, metavar="N",
                        help="measure a later capture of each program run, after N earlier ones (1 without N)")
    parser.add_argument("--presses", action="store_true",
                        help="measure the first press the overlay takes instead of its frozen pixels")
    parser.add_argument("--tool", action="store_true",
                        help="measure the fixed region's dim on screen instead of the frozen pixels")
    parser.add_argument("--preview", action="store_true",
                        help="measure the full screen shortcut until the preview's picture is on screen")
    parser.add_argument("--idle", type=float, default=0.0, metavar="SECONDS",
                        help="wait this long after the earlier captures before the measured one (360: 6 minutes)")
    parser.add_argument("--one", metavar="SIZE:INDEX", help=argparse.SUPPRESS)
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="an extra variable for the program, to compare settings")
    options = parser.parse_args()
    IDLE_SECONDS[0] = options.idle
    for pair in options.env:
        name, _, value = pair.partition("=")
        REAL_PAGES[name] = value
    build = os.path.join(ROOT, os.environ.get("PICTAVO_BUILD_DIR", "build-e2e"))
    os.environ.setdefault("PICTAVO_PROGRAM", os.path.join(build, "native", "pictavo"))
    os.environ.setdefault("PICTAVO_E2E_PROGRAM", os.path.join(build, "tests", "e2e", "pictavo_e2e"))
    for variable in ("PICTAVO_E2E_PROGRAM",):
        check(os.access(os.environ[variable], os.X_OK), "%s is not built: %s" % (variable, os.environ[variable]))
    if options.one:
        # One run in a process of its own: ctypes on a display that windows come and go on has
        # crashed this Python now and then, which must not end the whole series.
        text, index = options.one.split(":")
        size = tuple(int(v) for v in text.split("x"))
        run = (press_run if options.presses else tool_run if options.tool else preview_run if options.preview
               else one_run)
        print("RESULT " + json.dumps(run(size, int(index), options.warm)), flush=True)
        return 0
    print("load average %.1f" % os.getloadavg()[0])
    for text in options.sizes.split(","):
        size = tuple(int(v) for v in text.split("x"))
        runs = []
        for index in range(options.runs):
            for attempt in range(3):
                child = subprocess.run(
                    [sys.executable, "-B", os.path.abspath(__file__), "--one", "%s:%d" % (text, index),
                     "--warm", str(options.warm), "--idle", str(options.idle)]
                    + (["--presses"] if options.presses else [])
                    + (["--tool"] if options.tool else [])
                    + (["--preview"] if options.preview else [])
                    + sum((["--env", pair] for pair in options.env), []),
                    stdout=subprocess.PIPE, text=True)
                found = [line[7:] for line in child.stdout.splitlines() if line.startswith("RESULT ")]
                if found:
                    break
                print("%s run %d ended without a result (exit %d); again" % (text, index + 1, child.returncode),
                      flush=True)
            check(found, "%s run %d failed three times" % (text, index + 1))
            runs.append(json.loads(found[0]))
            if options.preview:
                print("%s run %d: preview picture on screen %.0f ms, flashes %d, load %.1f" % (
                    text, index + 1, runs[-1]["PREVIEW PICTURE ON SCREEN (shortcut -> read back)"],
                    runs[-1]["reads without the picture (flashes)"], os.getloadavg()[0]), flush=True)
                continue
            if options.tool:
                print("%s run %d: tool on screen %.0f ms, load %.1f" % (
                    text, index + 1, runs[-1]["TOOL ON SCREEN (shortcut -> dim read back)"], os.getloadavg()[0]),
                    flush=True)
                continue
            if options.presses:
                print("%s run %d: first accepted press %.0f ms (box drawn %.0f ms), load %.1f" % (
                    text, index + 1, runs[-1]["FIRST ACCEPTED PRESS (shortcut -> press sent)"],
                    runs[-1]["shortcut -> box drawn for it"], os.getloadavg()[0]), flush=True)
                continue
            print("%s run %d: first frozen pixels %.0f ms, page ready %.0f ms, flashes %d, black reads %d, "
                  "load %.1f" % (
                      text, index + 1, runs[-1]["FIRST FROZEN PIXELS (shortcut -> pixels)"],
                      runs[-1]["PAGE READY (shortcut -> UI drawn)"], runs[-1]["reads that differed (flashes)"],
                      runs[-1]["black reads before the first match"], os.getloadavg()[0])
                  + (" at %r ms" % runs[-1]["flash_times"] if runs[-1]["flash_times"] else ""),
                  flush=True)
        print("\n%s, medians of %d runs (ms), BMP %d bytes:" % (text, len(runs), runs[0].get("bmp_bytes", 0)))
        for key in runs[0]:
            if key in ("bmp_bytes", "flash_times"):
                continue
            values = [r[key] for r in runs]
            print("  %-42s %7.1f   (min %.1f, max %.1f)" % (key, statistics.median(values), min(values), max(values)))
        print("load average %.1f" % os.getloadavg()[0], flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
