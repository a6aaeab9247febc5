"""The program's windows on a real X server with openbox: the main window comes back after every
Escape on the fixed-region overlay and after every save from the preview, every window shows its
page's dark colour from the moment it maps, and the preview opens centred on the monitor the
capture was taken on."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402

REAL_PAGES = {"PICTAVO_E2E_REAL_PAGES": "1"}
PREVIEW_TITLE = "Pictavo \u2014 workspace"
MAIN_SIZE = (460, 700)
PREVIEW_SIZE = (1120, 760)
# A round that has not moved on by then had its click or key lost on the busy machine: it is
# given once more. Waits for the program itself are far longer.
RETRY_AFTER = 8.0
ROUND_TIMEOUT = 60.0

# The pages report when they are ready; the main page also where its cards are.
SCRIPT = """
const core = window.__PICTAVO__.core;
const page = location.pathname;
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
if (page.endsWith('overlay.html')) {
  // What the page was doing, for a round whose ready report never comes.
  const started = Date.now();
  report('overlay-loaded', {at: started, visibility: document.visibilityState});
  const screen = document.getElementById('screen');
  let told = false;
  for (;;) {
    const loading = document.getElementById('loading');
    if (!loading && screen.width !== 0) break;
    if (loading && loading.classList.contains('failed')) { report('overlay-failed', loading.textContent); break; }
    if (!told && Date.now() - started > 5000) {
      told = true;
      report('overlay-waiting', {visibility: document.visibilityState, loading: loading && loading.textContent,
                                 width: screen.width});
    }
    await pause(30);
  }
  report('overlay-drawn', {visibility: document.visibilityState});
  await frame(); await frame();
  report('overlay-ready', Date.now());
} else if (page.endsWith('preview.html')) {
  while (!document.getElementById('detail-size').textContent.match(/[0-9]/)) await pause(30);
  await frame(); await frame();
  report('preview-ready', Date.now());
  const saved = document.getElementById('saved-message');
  while (saved.hidden) await pause(30);
  report('saved', document.getElementById('saved-path').textContent);
} else {
  await core.call_command('set_capture_sound', {sound: 'off'}).catch(() => {});
  const centre = (tool) => {
    const r = document.querySelector(`[data-tool="${tool}"]`).getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
  };
  report('cards', {region: centre('region'), full: centre('full')});
  if (typeof START_TOOL !== 'undefined') report('start', await core.call_command('start_tool', {mode: START_TOOL}));
}
"""


def count_reports(program, tag):
    return sum(1 for r in program.reports() if isinstance(r, dict) and r.get("tag") == tag)


def windows_of_size(s, title, size, at=None):
    """The visible windows of that title and size, and at `at` (x, y) on the screen if given."""
    found = []
    for window in s.visible_windows(title):
        try:
            geometry = s.geometry(window)
            if geometry[2:] == size and (at is None or geometry[:2] == at):
                found.append(window)
        except (KeyError, ValueError):
            pass  # gone between the search and the query
    return found


def window_census(s):
    """What is mapped, for a failure message: every visible Pictavo window with its geometry."""
    found = []
    for window in s.visible_windows("Pictavo"):
        try:
            found.append("%d at %s" % (window, s.geometry(window)))
        except (KeyError, ValueError):
            found.append("%d (gone)" % window)
    return "mapped Pictavo windows: " + (", ".join(found) or "none")


def main_shown(s):
    return (windows_of_size(s, "Pictavo", MAIN_SIZE) or [None])[0]


def overlay_shown(s):
    return bool(windows_of_size(s, "Pictavo", (1920, 1080)))


def click_card(s, cards, tool):
    window = wait_until(lambda: main_shown(s), timeout=ROUND_TIMEOUT, what="the main window")
    x, y, _, _ = s.geometry(window)
    s.xdotool("mousemove", x + cards[tool][0], y + cards[tool][1], "click", 1)


def start_with_card(s, program, cards, tool, ready_tag, count):
    """Clicks the card and waits for a new ready report of the tool's page (a page loaded again
    after its web process died reports once more, so reports are counted from the click)."""
    before = count_reports(program, ready_tag)
    click_card(s, cards, tool)
    deadline = time.monotonic() + ROUND_TIMEOUT
    retry = time.monotonic() + RETRY_AFTER
    while count_reports(program, ready_tag) <= before:
        check(program.alive(), "the program ended:\n" + program.stderr())
        if time.monotonic() >= deadline:
            s.screenshot("round-%d-%s-missing" % (count, ready_tag))
            check(False, "round %d: %s never came (%s; the last page reports: %s)"
                  % (count, ready_tag, window_census(s), program.reports()[-4:]))
        if time.monotonic() > retry and main_shown(s):
            click_card(s, cards, tool)  # the click never reached the page
            retry = time.monotonic() + RETRY_AFTER
        time.sleep(0.05)


def press_until(s, program, key, done, still_there, what):
    """Presses the key and waits for done(); presses again while still_there() says the window
    never saw it."""
    s.xdotool("key", key)
    deadline = time.monotonic() + ROUND_TIMEOUT
    retry = time.monotonic() + RETRY_AFTER
    while not done():
        check(program.alive(), "the program ended:\n" + program.stderr())
        check(time.monotonic() < deadline, what)
        if time.monotonic() > retry and still_there():
            s.xdotool("key", key)
            retry = time.monotonic() + RETRY_AFTER
        time.sleep(0.05)


def start_looping_program(s):
    program = s.start_probe(SCRIPT, env=REAL_PAGES)
    cards = program.wait_report("cards", timeout=ROUND_TIMEOUT)
    wait_until(lambda: main_shown(s), timeout=ROUND_TIMEOUT, what="the main window at start")
    return program, cards


def escape_on_fixed_region_always_brings_main_back():
    rounds = 50
    with Session("windows-escape-loop", wm=True) as s:
        program, cards = start_looping_program(s)
        for n in range(1, rounds + 1):
            start_with_card(s, program, cards, "region", "overlay-ready", n)
            press_until(s, program, "Escape", lambda: main_shown(s) and not overlay_shown(s), lambda: overlay_shown(s),
                        "round %d: after Escape the main window did not come back (overlay shown: %s)"
                        % (n, overlay_shown(s)))
        check(not program.errors(), program.stderr())


def save_from_preview_always_brings_main_back():
    rounds = 20
    with Session("windows-save-loop", wm=True) as s:
        with open(os.path.join(s.config_home, "user-dirs.dirs"), "w") as f:
            f.write('XDG_PICTURES_DIR="$HOME/Pictures"\n')
        program, cards = start_looping_program(s)
        for n in range(1, rounds + 1):
            start_with_card(s, program, cards, "full", "preview-ready", n)
            press_until(s, program, "Return", lambda: count_reports(program, "saved") >= n,
                        lambda: count_reports(program, "saved") < n and s.visible_windows(PREVIEW_TITLE),
                        "round %d: the preview never saved" % n)
            wait_until(lambda: main_shown(s) and not s.visible_windows(PREVIEW_TITLE), timeout=ROUND_TIMEOUT,
                       interval=0.05, what="round %d: the main window back after the save" % n)
        saved = [r["value"] for r in program.reports() if isinstance(r, dict) and r.get("tag") == "saved"]
        check(all(os.path.isfile(path) for path in saved), "saved files missing: %r" % saved)
        check(not program.errors(), program.stderr())


# --- the first frames -------------------------------------------------------------------------

def window_pixels(s, window):
    """(width, height, RGB bytes) of the window's contents as the X server has them now."""
    xwd = subprocess.run(["xwd", "-silent", "-id", str(window)], env=s.env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    if xwd.returncode != 0 or not xwd.stdout:
        return None
    size = subprocess.run(["identify", "-format", "%w %h", "xwd:-"], input=xwd.stdout, stdout=subprocess.PIPE)
    raw = subprocess.run(["convert", "xwd:-", "-alpha", "off", "-depth", "8", "rgb:-"], input=xwd.stdout,
                         stdout=subprocess.PIPE)
    if size.returncode != 0 or raw.returncode != 0:
        return None
    width, height = [int(v) for v in size.stdout.split()]
    return width, height, raw.stdout


def corner_patches(width, height, rgb, inset=3, side=6):
    """The pixels of a small square inside each corner, where every page shows its background."""
    pixels = []
    for x0 in (inset, width - inset - side):
        for y0 in (inset, height - inset - side):
            for y in range(y0, y0 + side):
                for x in range(x0, x0 + side):
                    i = (y * width + x) * 3
                    pixels.append(tuple(rgb[i:i + 3]))
    return pixels


def first_frame(s, find, what):
    """The window's pixels taken the moment it is found viewable."""
    window = wait_until(find, timeout=ROUND_TIMEOUT, interval=0.01, what=what)
    grabbed = window_pixels(s, window)
    check(grabbed is not None, "could not read the pixels of " + what)
    return grabbed


def check_colours(what, grabbed, low, high):
    width, height, rgb = grabbed
    wrong = [p for p in corner_patches(width, height, rgb) if not all(low <= c <= high for c in p)]
    check(not wrong, "%s right after it mapped shows %s, not the page's dark colour" % (what, sorted(set(wrong))[:4]))


def windows_map_with_the_page_colour():
    with Session("windows-first-frame", wm=True) as s:
        program = s.start_probe(SCRIPT, env=REAL_PAGES)
        # The page's frame (#1b1d20 to #24262a, #1f2124 before it paints); GTK's own
        # background is a light grey and an undrawn window black.
        check_colours("the main window", first_frame(s, lambda: main_shown(s), "the main window"), 0x10, 0x34)
        cards = program.wait_report("cards", timeout=ROUND_TIMEOUT)
        click_card(s, cards, "full")
        check_colours("the preview", first_frame(s, lambda: (s.visible_windows(PREVIEW_TITLE) or [None])[0],
                                                 "the preview"), 0x10, 0x34)
        program.wait_report("preview-ready", timeout=ROUND_TIMEOUT)
        s.xdotool("key", "Escape")
        wait_until(lambda: main_shown(s), timeout=ROUND_TIMEOUT, what="the main window back")
        click_card(s, cards, "region")
        # The overlay's loading notice (#17181a), or already the frozen screen dimmed (near black).
        # Found once the window manager has put it in place: a window partly off the screen
        # cannot be read.
        overlay = first_frame(s, lambda: (windows_of_size(s, "Pictavo", (1920, 1080), at=(0, 0)) or [None])[0],
                              "the overlay")
        check_colours("the overlay", overlay, 0x00, 0x30)


# --- two monitors ----------------------------------------------------------------------------

def preview_opens_centred_on_the_capture_monitor():
    for pointer, monitor_left in ((2880, 1920), (960, 0)):
        with Session("windows-two-monitors", wm=True, screen="3840x1080") as s:
            # The left half takes over Xvfb's one output, so its automatic monitor goes.
            s.x(["xrandr", "--setmonitor", "left", "1920/508x1080/286+0+0", "screen"], check_result=True)
            s.x(["xrandr", "--setmonitor", "right", "1920/508x1080/286+1920+0", "none"], check_result=True)
            check(s.x(["xrandr", "--listmonitors"]).startswith("Monitors: 2"), s.x(["xrandr", "--listmonitors"]))
            s.xdotool("mousemove", pointer, 540)
            program = s.start_probe("const START_TOOL = 'full';\n" + SCRIPT, "--minimized", env=REAL_PAGES)
            check(program.wait_report("start", timeout=ROUND_TIMEOUT) is None, "start_tool full")
            preview = s.wait_window(PREVIEW_TITLE, timeout=ROUND_TIMEOUT)
            expected = (monitor_left + (1920 - PREVIEW_SIZE[0]) // 2, (1080 - PREVIEW_SIZE[1]) // 2) + PREVIEW_SIZE
            wait_until(lambda: s.geometry(preview) == expected, timeout=10,
                       what="the preview at %r (it is at %r) for a capture under %d,540"
                       % (expected, s.geometry(preview), pointer))
            check(not program.errors(), program.stderr())


if __name__ == "__main__":
    sys.exit(main({
        "escape_on_fixed_region_always_brings_main_back": escape_on_fixed_region_always_brings_main_back,
        "save_from_preview_always_brings_main_back": save_from_preview_always_brings_main_back,
        "windows_map_with_the_page_colour": windows_map_with_the_page_colour,
        "preview_opens_centred_on_the_capture_monitor": preview_opens_centred_on_the_capture_monitor,
    }))
