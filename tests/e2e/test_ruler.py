"""The pixel ruler in the real program with its real pages, under openbox: opened from the main
page's ruler card (the main window and the ruler centred on the pointer's monitor of a screen
split in two), raised by a second show_ruler, its settings panel opened by a real right click
(kept on the ruler's own monitor when the screen is split in two), turned upright from the
panel, resized by its edge, closed with Escape; and the panel's see-through corners with and
without a compositing manager."""

import ctypes
import os
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402
from sni_host import Item, Watcher  # noqa: E402

RULER = "Pictavo Pixel Ruler"
PANEL = "Pictavo Pixel Ruler Settings"
REAL_PAGES = {"PICTAVO_E2E_REAL_PAGES": "1"}

# Runs in every page. The main page reports where its ruler card is (and opens the ruler itself
# when OPEN_RULER is set); the ruler reports each load once it has drawn for its orientation;
# the panel reports where its orientation buttons are.
PAGE_SCRIPT = r"""
const OPEN_RULER = %s;
const core = window.__PICTAVO__.core;
const page = location.pathname;
const until = async (test, ms = 60000) => {
  const end = Date.now() + ms;
  while (!test()) {
    if (Date.now() > end) return false;
    await new Promise((done) => setTimeout(done, 50));
  }
  return true;
};
const centre = (element) => {
  const r = element.getBoundingClientRect();
  return {x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2)};
};
if (page.endsWith('/ruler-settings.html')) {
  await until(() => document.querySelector('#menu'));
  report('panel', {vertical: centre(document.querySelector('[data-orientation="vertical"]'))});
} else if (page.endsWith('/ruler.html')) {
  const loads = Number(sessionStorage.getItem('loads') || 0) + 1;
  sessionStorage.setItem('loads', String(loads));
  const settings = await core.call_command('get_settings', {});
  const canvas = document.getElementById('scale');
  const context = canvas.getContext('2d');
  const ink = (x0, y0, dx, dy, n) => {
    let count = 0;
    for (let i = 0; i < n; i++) {
      if (context.getImageData(x0 + dx * i, y0 + dy * i, 1, 1).data[3] > 0) count++;
    }
    return count;
  };
  const dpr = window.devicePixelRatio;
  await until(() => (settings.ruler_horizontal ? innerWidth > innerHeight : innerHeight > innerWidth) &&
                    canvas.width === Math.round(innerWidth * dpr) && canvas.height === Math.round(innerHeight * dpr) &&
                    ink(0, 2, 1, 0, canvas.width) + ink(2, 0, 0, 1, canvas.height) > 0);
  report('ruler-' + loads, {width: innerWidth, height: innerHeight, canvas: [canvas.width, canvas.height],
                            vertical: document.body.classList.contains('vertical'),
                            top_row_ink: ink(0, 2, 1, 0, canvas.width),
                            left_column_ink: ink(2, 0, 0, 1, canvas.height)});
} else {
  await until(() => document.querySelector('#ruler'));
  report('card', centre(document.querySelector('#ruler')));
  if (OPEN_RULER) report('show_ruler', await core.call_command('show_ruler', {}));
}
"""


class SettingsWrites:
    """Counts the times settings.json is written in its folder (closed after writing, or renamed
    into place), through inotify."""

    IN_CLOSE_WRITE = 0x8
    IN_MOVED_TO = 0x80

    def __init__(self, folder):
        self._libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self._fd = self._libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        check(self._fd >= 0, "inotify_init1 failed")
        watch = self._libc.inotify_add_watch(self._fd, folder.encode(), self.IN_CLOSE_WRITE | self.IN_MOVED_TO)
        check(watch >= 0, "cannot watch " + folder)
        self.count = 0

    def poll(self):
        """Reads what has arrived; returns the number of new writes."""
        new = 0
        while True:
            try:
                data = os.read(self._fd, 65536)
            except BlockingIOError:
                return new
            offset = 0
            while offset < len(data):
                _, _, _, length = struct.unpack_from("iIII", data, offset)
                name = data[offset + 16:offset + 16 + length].rstrip(b"\0")
                offset += 16 + length
                if name == b"settings.json":
                    new += 1
            self.count += new

    def wait_quiet(self, quiet=1.0, timeout=30):
        """Waits until no write has come for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = time.monotonic()
        while time.monotonic() - last < quiet:
            check(time.monotonic() < deadline, "the settings file kept being written")
            if self.poll():
                last = time.monotonic()
            time.sleep(0.05)

    def close(self):
        os.close(self._fd)


def pixel(s, x, y):
    value = s.pixel(x, y)
    check(value is not None, "no pixel read at %d,%d" % (x, y))
    return value


def net_wm_state(s, window):
    return s.prop(window, "_NET_WM_STATE")


def start(s, open_ruler, *args):
    program = s.start_probe(PAGE_SCRIPT % ("true" if open_ruler else "false"), *args, env=REAL_PAGES)
    s.wait_settings()
    return program


def open_ruler(s, *args):
    """The program with its ruler open; returns (program, ruler window id)."""
    program = start(s, True, *args)
    check(program.wait_report("show_ruler") is None, "show_ruler answered a value")
    ruler = s.wait_window(RULER)
    program.wait_report("ruler-1")
    return program, ruler


def right_click(s, window, x, y):
    s.xdotool("mousemove", "--window", window, x, y, "click", "3")


def ruler_card_opens_the_ruler_and_a_second_show_only_raises_it():
    with Session("ruler-card", wm=True) as s:
        program = start(s, False)
        main_window = s.wait_window("Pictavo")
        card = program.wait_report("card")
        mx, my, _, _ = s.geometry(main_window)
        s.xdotool("mousemove", mx + card["x"], my + card["y"], "click", "1")

        ruler = s.wait_window(RULER)
        first = program.wait_report("ruler-1")
        check((first["width"], first["height"]) == (820, 78), "the first-start ruler is %r" % first)
        check(first["top_row_ink"] > 20 and not first["vertical"], "the horizontal scale was not drawn: %r" % first)
        x, y, width, height = s.geometry(ruler)
        check((width, height) == (820, 78), "ruler window %dx%d" % (width, height))
        check(abs(x - (1920 - 820) // 2) <= 1 and abs(y - (1080 - 78) // 2) <= 1, "not centred: %d,%d" % (x, y))
        state = net_wm_state(s, ruler)
        check("_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, "state: " + state)
        check(s.undecorated(ruler), "the ruler has a frame")
        s.screenshot("ruler-horizontal")

        # Put it elsewhere and minimise it: the card then brings the same ruler back, unchanged.
        s.xdotool("windowmove", ruler, 100, 150)
        wait_until(lambda: s.geometry(ruler)[:2] == (100, 150), what="the ruler to move")
        s.xdotool("windowminimize", ruler)
        s.wait_no_window(RULER)
        s.xdotool("mousemove", mx + card["x"], my + card["y"], "click", "1")
        check(s.wait_window(RULER) == ruler, "a second ruler window was made")
        check(s.visible_windows(RULER) == [ruler], "more than one ruler: %r" % s.visible_windows(RULER))
        check(s.geometry(ruler) == (100, 150, 820, 78), "the raised ruler moved or changed: %r" % (s.geometry(ruler),))
        check("ruler-2" not in [r.get("tag") for r in program.reports() if isinstance(r, dict)],
              "the ruler page was loaded again")


def right_click_opens_the_panel_next_to_the_click_on_the_rulers_monitor():
    with Session("ruler-panel", wm=True) as s:
        program, ruler = open_ruler(s)
        # Touching the monitor's right edge: a click near the ruler's right end would put the
        # panel past the edge, so it sits at the edge instead.
        s.xdotool("windowmove", ruler, 1920 - 820, 300)
        wait_until(lambda: s.geometry(ruler)[:2] == (1100, 300), what="the ruler to move")
        right_click(s, ruler, 810, 40)
        panel = s.wait_window(PANEL)
        program.wait_report("panel")
        wait_until(lambda: s.geometry(panel) == (1920 - 330, 300 + 40 + 12, 330, 436),
                   what="the panel at the monitor's edge, got %r" % (s.geometry(panel),))
        state = net_wm_state(s, panel)
        check("_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, "state: " + state)

        # A second right click moves the open panel next to the new point.
        right_click(s, ruler, 100, 20)
        wait_until(lambda: s.geometry(panel)[:2] == (1100 + 100 + 12, 300 + 20 + 12),
                   what="the panel to follow the click, got %r" % (s.geometry(panel),))
        check(s.visible_windows(PANEL) == [panel], "a second panel was made")
        check(program.alive(), "the program ended")


def panel_stays_on_the_rulers_own_monitor_of_two():
    with Session("ruler-two-monitors", wm=True, screen="3840x1080") as s:
        s.split_monitors()
        program, ruler = open_ruler(s)
        # (ruler's corner, click in the ruler, where the panel goes): a ruler lying mostly on the
        # right monitor keeps a click left of that monitor's edge on it; one touching the right
        # monitor's right edge keeps the panel inside it.
        for corner, click, expected in (((1700, 300), (10, 10), (1920, 322)),
                                        ((2920, 60), (810, 5), (3840 - 330, 77))):
            s.xdotool("windowmove", ruler, *corner)
            wait_until(lambda: s.geometry(ruler)[:2] == corner, what="the ruler to move to %r" % (corner,))
            right_click(s, ruler, *click)
            panel = s.wait_window(PANEL)
            wait_until(lambda: s.geometry(panel)[:2] == expected,
                       what=lambda: "the panel at %r for a ruler at %r, got %r" % (expected, corner, s.geometry(panel)))
        check(not program.errors(), program.stderr())


def main_window_and_ruler_open_centred_on_the_pointers_monitor_of_two():
    # The right half, declared without an output, is the one toolkits miss.
    for pointer, left in ((2880, 1920), (960, 0)):
        with Session("ruler-centred-two-monitors", wm=True, screen="3840x1080") as s:
            s.split_monitors()
            s.wait_pointer(pointer, 540)
            program, ruler = open_ruler(s)
            main_window = s.wait_window("Pictavo")
            for window, size, what in ((main_window, (460, 700), "main window"), (ruler, (820, 78), "ruler")):
                expected = (left + (1920 - size[0]) // 2, (1080 - size[1]) // 2) + size
                wait_until(lambda: s.geometry(window) == expected, timeout=10,
                           what=lambda: "the %s at %r under the pointer at %d,540, got %r"
                           % (what, expected, pointer, s.geometry(window)))
            check(not program.errors(), program.stderr())


def choosing_vertical_turns_the_ruler_and_its_page_redraws():
    with Session("ruler-vertical", wm=True) as s:
        program, ruler = open_ruler(s)
        right_click(s, ruler, 200, 30)
        panel = s.wait_window(PANEL)
        button = program.wait_report("panel")["vertical"]
        px, py, _, _ = s.geometry(panel)
        s.xdotool("mousemove", px + button["x"], py + button["y"], "click", "1")

        turned = program.wait_report("ruler-2")
        check((turned["width"], turned["height"]) == (78, 820) and turned["vertical"], "reloaded as %r" % turned)
        check(turned["canvas"] == [78, 820] and turned["left_column_ink"] > 20,
              "the vertical scale was not drawn: %r" % turned)
        wait_until(lambda: s.geometry(ruler)[2:] == (78, 820), what="the window to turn, got %r" % (s.geometry(ruler),))
        settings = s.settings()
        check(settings["ruler_horizontal"] is False and settings["ruler_length"] == 820, "stored %r" % settings)
        s.screenshot("ruler-vertical")


def dragging_the_rulers_edge_stores_its_new_length_once():
    with Session("ruler-edge", wm=True) as s:
        program, ruler = open_ruler(s)
        writes = SettingsWrites(s.config_folder)
        try:
            writes.wait_quiet()
            writes.count = 0
            x, y, width, height = s.geometry(ruler)
            grab_x, grab_y = x + width - 2, y + height // 2
            s.wait_pointer(grab_x, grab_y)
            s.xdotool("mousedown", "1")
            try:
                # The window manager takes the drag over only after the press has reached the
                # page; nudge the pointer until the edge follows it.
                nudges = iter(range(1 << 30))

                def edge_follows():
                    s.xdotool("mousemove", grab_x + 4 + next(nudges) % 2, grab_y)
                    return s.geometry(ruler)[2] > width
                wait_until(edge_follows, what="the edge to follow the pointer")
                writes.wait_quiet()
                writes.count = 0
                # Then one quick sweep: a burst of resizes.
                moves = []
                for step in range(1, 6):
                    moves += ["mousemove", grab_x + 40 * step, grab_y]
                s.xdotool(*moves)
                wait_until(lambda: s.geometry(ruler)[2] >= width + 195,
                           what="the ruler to grow, got %r" % (s.geometry(ruler),))
            finally:
                s.xdotool("mouseup", "1")
            grown = s.geometry(ruler)[2]
            wait_until(lambda: s.settings()["ruler_length"] == grown, what="the new length %d in the file" % grown)
            writes.wait_quiet()
            # One burst gives one write; a machine that stalls the burst for longer than the
            # page's pause may give one more, never one per step.
            check(1 <= writes.count < 5, "the settings file was written %d times" % writes.count)
            check(s.settings()["ruler_thickness"] == 78, "the thickness changed: %r" % s.settings())
            check(s.geometry(ruler)[:2] == (x, y), "the ruler moved while resized")
        finally:
            writes.close()


def tray_menu_opens_the_ruler():
    with Session("ruler-tray", wm=True) as s:
        watcher = Watcher(s)
        program = s.start("--minimized")
        item = Item(s, *watcher.registered())
        wait_until(lambda: item.prop("Status") == "Active", 20, what="the tray item to be active")
        ruler_entry = [props.get("label", "") for _, props in item.layout()[1]].index("Pixel Ruler\tCtrl+Shift+R")
        item.click(ruler_entry)
        ruler = s.wait_window(RULER)
        check(s.geometry(ruler)[2:] == (820, 78), "the ruler is %r" % (s.geometry(ruler),))
        check(not s.visible_windows("Pictavo"), "the main window was shown")
        check(program.alive(), "the program ended: " + program.stderr())


def escape_closes_the_ruler_and_its_panel_and_shows_the_main_window():
    with Session("ruler-escape", wm=True) as s:
        program, ruler = open_ruler(s, "--minimized")
        check(not s.visible_windows("Pictavo"), "the main window is shown")
        right_click(s, ruler, 300, 30)
        s.wait_window(PANEL)
        s.xdotool("windowactivate", "--sync", ruler)
        s.xdotool("key", "Escape")
        s.wait_no_window(PANEL)
        s.wait_no_window(RULER)
        s.wait_window("Pictavo")
        check(program.alive(), "the program ended")


def panel_corner(s, transparent):
    # The main window stays hidden so that only the backdrop lies behind the panel.
    program, ruler = open_ruler(s, "--minimized")
    right_click(s, ruler, 400, 30)
    panel = s.wait_window(PANEL)
    program.wait_report("panel")
    x, y, _, height = s.geometry(panel)
    # The panel's body, which is opaque, must be painted in both cases.
    wait_until(lambda: max(abs(a - b) for a, b in zip(pixel(s, x + 165, y + 218), (31, 33, 36))) <= 12,
               what="the panel to paint, got %r" % (pixel(s, x + 165, y + 218),))
    # The bottom-left corner: the ruler lies above the panel's top edge.
    corner = lambda: pixel(s, x + 1, y + height - 2)  # noqa: E731
    if transparent:
        wait_until(lambda: corner()[2] > 120 and corner()[2] > corner()[0] + 60,
                   what="the backdrop in the panel's corner, got %r" % (corner(),))
    else:
        check(corner()[2] < 60, "the corner shows %r" % (corner(),))
    s.screenshot("ruler-panel-" + ("composited" if transparent else "plain"))


def start_backdrop(s):
    """A blue window over the whole screen, under the ruler windows."""
    s.test_window("backdrop", "1920x1080+0+0", "#2060ff", "#2060ff")


def panel_corners_show_the_desktop_behind_with_a_compositor():
    with Session("ruler-composited", wm=True, compositor=True) as s:
        start_backdrop(s)
        panel_corner(s, True)


def panel_shows_its_page_without_a_compositor():
    with Session("ruler-plain", wm=True) as s:
        start_backdrop(s)
        panel_corner(s, False)


if __name__ == "__main__":
    sys.exit(main({
        "ruler_card_opens_the_ruler_and_a_second_show_only_raises_it":
            ruler_card_opens_the_ruler_and_a_second_show_only_raises_it,
        "right_click_opens_the_panel_next_to_the_click_on_the_rulers_monitor":
            right_click_opens_the_panel_next_to_the_click_on_the_rulers_monitor,
        "panel_stays_on_the_rulers_own_monitor_of_two": panel_stays_on_the_rulers_own_monitor_of_two,
        "main_window_and_ruler_open_centred_on_the_pointers_monitor_of_two":
            main_window_and_ruler_open_centred_on_the_pointers_monitor_of_two,
        "choosing_vertical_turns_the_ruler_and_its_page_redraws":
            choosing_vertical_turns_the_ruler_and_its_page_redraws,
        "dragging_the_rulers_edge_stores_its_new_length_once": dragging_the_rulers_edge_stores_its_new_length_once,
        "tray_menu_opens_the_ruler": tray_menu_opens_the_ruler,
        "escape_closes_the_ruler_and_its_panel_and_shows_the_main_window":
            escape_closes_the_ruler_and_its_panel_and_shows_the_main_window,
        "panel_corners_show_the_desktop_behind_with_a_compositor":
            panel_corners_show_the_desktop_behind_with_a_compositor,
        "panel_shows_its_page_without_a_compositor": panel_shows_its_page_without_a_compositor,
    }))
