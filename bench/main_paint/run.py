"""From the main window mapping to its page's cards on screen, measured from outside the program.

Starts the test build with the real pages under a private Xvfb (plus openbox) and timestamps on
one wall clock:
  t_start  just before the program is started
  t_map    the main window (the first viewable top-level window of its size) becomes viewable
  t_nav    the page's performance.timeOrigin (navigation start)
  t_script the page script's first line (the document parsed)
  t_frame  the second animation frame after that (the cards laid out and drawn once)
  t_pixels the window's area of the tool cards first equals what it shows once settled
The window is read again and again from t_map on; the card's settled image is read 2 s after
t_frame.
Then the page asks to be minimised to the tray, a second start of the program shows the window
again, and the same is measured for that later show (no page load: t_map and t_pixels only).
With --minimized the program starts hidden, as at login, and the first show is the second start.
Usage: python3 bench/main_paint/run.py [--runs N] [--minimized] [--env NAME=VALUE ...]
  --env adds to the program's environment (WEBKIT_SKIA_ENABLE_CPU_RENDERING=0: GL painting).
Needs the build of pictavo_e2e (PICTAVO_E2E_PROGRAM)."""

import argparse
import importlib.util
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "lib"))
from pictavo_e2e import Session, check, wait_until  # noqa: E402

# The X probe of the overlay bench: viewable windows and root grabs on a private connection.
_spec = importlib.util.spec_from_file_location("overlay_latency_run",
                                               os.path.join(HERE, "..", "overlay_latency", "run.py"))
_overlay = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_overlay)
Probe = _overlay.Probe

REAL_PAGES = {"PICTAVO_E2E_REAL_PAGES": "1"}
SIZE = (1920, 1080)

SCRIPT = """
if (location.pathname === '/' || location.pathname.endsWith('index.html')) {
  const parsed = Date.now();
  report('parsed', parsed);
  const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
  await frame();
  await frame();
  const card = document.querySelector('.tool-card').getBoundingClientRect();
  report('painted', {origin: performance.timeOrigin, parsed: parsed, frame: Date.now(),
                     card: [card.left, card.top, card.width, card.height]});
  await new Promise((done) => setTimeout(done, 4000));
  report('minimising', Date.now());
  await window.__PICTAVO__.core.call_command('minimize_main');
}
"""


def main_window(probe):
    """(window, x, y, width, height) of the viewable window that is not the screen's size, or None."""
    for found in probe.viewable_children():
        if (found[3], found[4]) != SIZE and found[3] > 200:
            return found
    return None


def wait_map(probe, timeout=60):
    """The time the main window became viewable, and its geometry."""
    deadline = time.monotonic() + timeout
    while True:
        found = main_window(probe)
        if found:
            return time.time(), found
        check(time.monotonic() < deadline, "the main window never mapped")
        time.sleep(0.001)


def crop(rows, area):
    left, top, width, height = area
    return [row[left * 3:(left + width) * 3] for row in rows[top:top + height]]


def first_equal(reads, area, settled):
    """The time of the first read whose area equals the settled one."""
    for when, rows in reads:
        if crop(rows, area) == settled:
            return when
    return None


def read_until(probe, whole, done, at_least=0.0):
    """Reads of the window's area until done() and at least `at_least` seconds have passed."""
    reads, start = [], time.time()
    while not done() or time.time() - start < at_least:
        reads.append((time.time(), probe.grab(*whole)))
    return reads


def one_run(minimized):
    with Session("main-paint", wm=True) as s:
        probe = Probe(s.display, SIZE)
        try:
            painted = lambda: any(isinstance(r, dict) and r.get("tag") == "painted"  # noqa: E731
                                  for r in program.reports())
            first = {"t_start": time.time()}
            program = s.start_probe(SCRIPT, *(["--minimized"] if minimized else []), env=REAL_PAGES)
            if minimized:
                program.wait_report("parsed")
                time.sleep(2)
                first["t_start"] = time.time()
                s.start_probe("", env=REAL_PAGES)
            first["t_map"], (_, x, y, width, height) = wait_map(probe)
            whole = (x, y, width, height)
            reads = read_until(probe, whole, painted, at_least=2.0)
            report = program.wait_report("painted")
            time.sleep(2)
            left, top, card_width, card_height = (int(v) for v in report["card"])
            # The first card, a little inside its edges.
            area = (left + 4, top + 4, card_width - 8, card_height - 8)
            settled = crop(probe.grab(*whole), area)
            check(len(set(b"".join(settled))) > 2, "the card's area is blank")
            first["t_pixels"] = first_equal(reads, area, settled)
            if not minimized:
                first.update(t_nav=report["origin"] / 1000, t_script=report["parsed"] / 1000,
                             t_frame=report["frame"] / 1000)
            program.wait_report("minimising")
            wait_until(lambda: main_window(probe) is None, 30, what="the main window to be minimised")
            time.sleep(1)
            later = {"t_start": time.time()}
            s.start_probe("", env=REAL_PAGES)
            later["t_map"], _ = wait_map(probe)
            reads = read_until(probe, whole, lambda: True, at_least=2.0)
            later["t_pixels"] = first_equal(reads, area, settled)
            return first, later
        finally:
            probe.close()


def ms(a, b):
    return None if a is None or b is None else (b - a) * 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--minimized", action="store_true")
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args()
    REAL_PAGES.update(entry.split("=", 1) for entry in args.env)
    rows = {name: [] for name in ("start->map", "map->nav", "map->script", "map->frame", "map->pixels",
                                  "later: start->map", "later: map->pixels")}
    for _ in range(args.runs):
        first, later = one_run(args.minimized)
        rows["start->map"].append(ms(first["t_start"], first["t_map"]))
        rows["map->nav"].append(ms(first["t_map"], first.get("t_nav")))
        rows["map->script"].append(ms(first["t_map"], first.get("t_script")))
        rows["map->frame"].append(ms(first["t_map"], first.get("t_frame")))
        rows["map->pixels"].append(ms(first["t_map"], first["t_pixels"]))
        rows["later: start->map"].append(ms(later["t_start"], later["t_map"]))
        rows["later: map->pixels"].append(ms(later["t_map"], later["t_pixels"]))
        print({k: round(v[-1]) if v[-1] is not None else None for k, v in rows.items()}, flush=True)
    print("load average:", open("/proc/loadavg").read().split()[:3])
    for name, values in rows.items():
        known = [v for v in values if v is not None]
        if known:
            print("%-20s median %7.0f ms  min %7.0f  max %7.0f  (%d of %d)" % (
                name, statistics.median(known), min(known), max(known), len(known), len(values)))


if __name__ == "__main__":
    sys.exit(main())
