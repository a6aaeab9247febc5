"""No capture shows the program's own windows: each capture shortcut pressed again and again
while the overlay of the last one is open, a full-screen capture while the preview is open, and
the same with the ruler on screen, which stays and is captured with it. The desktop is one flat
colour, so every pixel of a capture must be the screen as it was before the program showed
anything (with the ruler, as it was once the ruler was open)."""

import contextlib
import glob
import os
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
DESKTOP = "#5a8cc8"
OVERLAY_KEYS = ["ctrl+shift+1", "ctrl+shift+2", "ctrl+shift+3", "ctrl+shift+c", "ctrl+shift+m"]
FULL_SCREEN_KEY = "ctrl+shift+4"
PRESSES = 20
PREVIEW_TITLE = "Pictavo \u2014 workspace"
RULER_TITLE = "Pictavo Pixel Ruler"


def rows_of_raw(raw, width, height):
    check(len(raw) == width * height * 3, "short raw image")
    return [raw[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def screen_rows(s):
    raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=s.env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return rows_of_raw(raw, WIDTH, HEIGHT)


def bmp_rows(path):
    """Rows of RGB bytes, top-down, of a complete 32-bit bottom-up frame file; None while the
    file is still being written."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if len(data) < 54 or data[:2] != b"BM":
        return None
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    if (width, height) != (WIDTH, HEIGHT) or len(data) < offset + width * height * 4:
        return None
    rows = []
    for y in range(height):
        start = offset + (height - 1 - y) * width * 4
        row = data[start:start + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
        rows.append(bytes(rgb))
    return rows


def png_rows(path):
    """Rows of RGB bytes of a preview image; None while it does not decode yet."""
    out = subprocess.run(["convert", path + "[0]", "-alpha", "off", "-depth", "8", "rgb:-"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if out.returncode != 0 or len(out.stdout) != WIDTH * HEIGHT * 3:
        return None
    return rows_of_raw(out.stdout, WIDTH, HEIGHT)


def first_difference(expected, actual, loose=None):
    """Where two images first differ, and how many rows differ; None when they are the same.
    Inside the `loose` box (x, y, width, height) each channel may be off by a little: a page
    there draws again now and then, a shade apart (a grip lit by the pointer)."""
    x0, y0, width, height = loose or (0, 0, 0, 0)
    differing = []
    for y, (want, got) in enumerate(zip(expected, actual)):
        if want == got:
            continue
        if not y0 <= y < y0 + height:
            differing.append((y, None))
            continue
        left, right = x0 * 3, (x0 + width) * 3
        if want[:left] != got[:left] or want[right:] != got[right:]:
            differing.append((y, None))
            continue
        near = next((i for i in range(left, right) if abs(want[i] - got[i]) > 64), None)
        if near is not None:
            differing.append((y, near // 3))
    if not differing:
        return None
    y, x = differing[0]
    want, got = expected[y], actual[y]
    if x is None:
        x = next(i for i in range(0, len(want), 3) if want[i:i + 3] != got[i:i + 3]) // 3
    return "%d rows differ, the first at (%d, %d): expected %s, got %s" % (
        len(differing), x, y, want[x * 3:x * 3 + 3].hex(), got[x * 3:x * 3 + 3].hex())


def changed_box(before, after):
    """The smallest (x, y, width, height) that holds every pixel that differs."""
    rows = [y for y, (a, b) in enumerate(zip(before, after)) if a != b]
    check(rows, "nothing changed")
    columns = [i // 3 for y in rows for i in range(0, len(before[y]), 3) if before[y][i:i + 3] != after[y][i:i + 3]]
    return min(columns), rows[0], max(columns) - min(columns) + 1, rows[-1] - rows[0] + 1


class Captures:
    """The frame files and preview images the program writes, each read once it is complete."""

    def __init__(self, s):
        self.s = s
        self.folder = os.path.join(s.cache_folder, "frames")
        self.seen = set()

    def new_file(self):
        for path in sorted(glob.glob(os.path.join(self.folder, "*"))):
            if path in self.seen or not path.endswith((".bmp", ".png")):
                continue
            rows = bmp_rows(path) if path.endswith(".bmp") else png_rows(path)
            if rows is not None:
                self.seen.add(path)
                return path, rows
        return None

    def next(self, program, what):
        def arrived():
            check(program.alive(), "Pictavo ended:\n" + program.stderr())
            return self.new_file()
        return wait_until(arrived, timeout=30, interval=0.05, what=what)


def start_desktop(s):
    """A flat desktop, and the screen as it shows before the program runs."""
    s.x(["xsetroot", "-solid", DESKTOP], check_result=True)
    s.wait_pointer(WIDTH - 7, 11)
    return wait_until(lambda: flat_screen(screen_rows(s)), timeout=10, what="the flat desktop")


def flat_screen(rows):
    return rows if len(set(rows)) == 1 and len(set(rows[0][i:i + 3] for i in range(0, len(rows[0]), 3))) == 1 else None


def wait_shown(s, title, desktop, program):
    """Waits until a window with this title is mapped and the screen no longer shows the bare
    desktop: it has drawn."""
    def drawn():
        check(program.alive(), "Pictavo ended:\n" + program.stderr())
        return s.visible_windows(title) and screen_rows(s) != desktop
    wait_until(drawn, timeout=30, interval=0.2, what="the window %s to be drawn" % title)


def first_capture(s, program, captures, key):
    """Presses the key until the shortcuts are registered and a capture comes back."""
    deadline = time.monotonic() + 60
    while True:
        s.xdotool("key", key)
        try:
            return wait_until(captures.new_file, timeout=5, interval=0.1, what="a first capture")
        except AssertionError:
            check(program.alive(), "Pictavo ended:\n" + program.stderr())
            check(time.monotonic() < deadline, "the shortcut %s never captured:\n%s" % (key, program.stderr()))


@contextlib.contextmanager
def window_manager_held(s, seconds=0.3):
    """Stops the window manager for a moment, as a loaded machine does: it sees our unmaps, and
    takes the frames around our windows away, only once it runs again."""
    openbox = next(helper for helper in s._helpers if helper.args[0] == "openbox")
    os.kill(openbox.pid, signal.SIGSTOP)
    try:
        yield
        time.sleep(seconds)
    finally:
        os.kill(openbox.pid, signal.SIGCONT)


def press_again_and_again(s, program, captures, keys, expected, showing, loose=None):
    """Presses each key in turn while the window of the last capture is open and drawn; every
    capture must be `expected` (see first_difference for `loose`). `showing` names the window a
    key leaves open."""
    faults = []
    for round_number, key in enumerate(keys):
        if round_number % 2:
            with window_manager_held(s):
                s.xdotool("key", key)
        else:
            s.xdotool("key", key)
        path, rows = captures.next(program, "the capture of press %d (%s)" % (round_number + 1, key))
        difference = first_difference(expected, rows, loose)
        if difference:
            faults.append("press %d (%s), %s: %s" % (round_number + 1, key, os.path.basename(path), difference))
        wait_shown(s, showing(key), expected, program)
    check(not faults, "%d of %d captures show the program's own windows:\n%s"
          % (len(faults), len(keys), "\n".join(faults)))


def overlay_title(key):
    return PREVIEW_TITLE if key == FULL_SCREEN_KEY else "Pictavo"


def started_with_the_main_window(s):
    """The flat desktop as it shows before the program runs, the program with its main window
    drawn on it, and the captures it is about to make."""
    desktop = start_desktop(s)
    program = s.start()
    wait_shown(s, "Pictavo", desktop, program)
    captures = Captures(s)
    return desktop, program, captures


def from_an_open_overlay(key):
    def case():
        with Session("own-windows-" + key.split("+")[-1], wm=True) as s:
            desktop, program, captures = started_with_the_main_window(s)
            _, rows = first_capture(s, program, captures, key)
            check(first_difference(desktop, rows) is None,
                  "the capture shows the main window: %s" % first_difference(desktop, rows))
            wait_shown(s, "Pictavo", desktop, program)
            press_again_and_again(s, program, captures, [key] * PRESSES, desktop, overlay_title)
            check(not program.errors(), program.stderr())
    return case


def full_screen_from_an_open_preview():
    with Session("own-windows-preview", wm=True) as s:
        desktop, program, captures = started_with_the_main_window(s)
        first_capture(s, program, captures, OVERLAY_KEYS[1])
        wait_shown(s, "Pictavo", desktop, program)
        # The first from the overlay, every later one from the preview the one before opened.
        press_again_and_again(s, program, captures, [FULL_SCREEN_KEY] * PRESSES, desktop, overlay_title)
        check(not program.errors(), program.stderr())


def drawn_and_still(s, desktop):
    """A poll for the screen and the box where it differs from the desktop, once that box is
    not black (a window mapped before its page has drawn) and the screen is as it was at the
    poll before."""
    last = []

    def poll():
        rows = screen_rows(s)
        box = changed_box(desktop, rows)
        x, y, width, height = box
        black = sum(rows[row][i * 3:i * 3 + 3] == b"\0\0\0" for row in range(y, y + height)
                    for i in range(x, x + width))
        still = last == [rows]
        last[:] = [rows]
        return (rows, box) if still and black < width * height // 50 else None
    return poll


def with_the_ruler_open():
    with Session("own-windows-ruler", wm=True) as s:
        desktop = start_desktop(s)
        program = s.start("--minimized")
        # The ruler opens once the shortcuts are registered.
        deadline = time.monotonic() + 60
        while not s.visible_windows(RULER_TITLE):
            s.xdotool("key", "ctrl+shift+r")
            try:
                s.wait_window(RULER_TITLE, timeout=5)
            except AssertionError:
                check(time.monotonic() < deadline, "the ruler never opened:\n" + program.stderr())
        wait_shown(s, RULER_TITLE, desktop, program)
        # The ruler is in every capture, as it shows once its page has drawn; all else is the
        # bare desktop.
        with_ruler, ruler = wait_until(drawn_and_still(s, desktop), timeout=30, interval=0.5,
                                       what="the ruler to be drawn")
        captures = Captures(s)
        keys = [key for _ in range(2) for key in OVERLAY_KEYS + [FULL_SCREEN_KEY]]
        press_again_and_again(s, program, captures, keys, with_ruler, overlay_title, loose=ruler)
        check(not program.errors(), program.stderr())


CASES = {key_name + "_from_an_open_overlay": from_an_open_overlay(key)
         for key_name, key in zip(["variable", "region", "window", "color", "magnifier"], OVERLAY_KEYS)}
CASES["full_screen_from_an_open_preview"] = full_screen_from_an_open_preview
CASES["with_the_ruler_open"] = with_the_ruler_open

if __name__ == "__main__":
    sys.exit(main(CASES))
