"""A press made the moment the overlay shows is the selection's first: the fixed region draws
its box from it and the two-click region takes it as its first corner, whether the press lands
on the frozen screen before or after the overlay's own window is there, on a quiet display and
on a loaded one. A double click or a burst of confirms completes an overlay once."""

import glob
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402
from x_keys import CONTROL, SHIFT, wait_until_held  # noqa: E402
from x_pointer import XPointer  # noqa: E402
from test_overlay_real import unmanaged_windows  # noqa: E402

REAL_PAGES = {"PICTAVO_E2E_REAL_PAGES": "1"}
SCREEN = (1920, 1080)
SCRIPT = """
const core = window.__PICTAVO__.core;
const page = location.pathname;
if (page.endsWith('overlay.html')) {
  // Where the selection and the first corner are drawn, each time they change.
  for (const id of ['selection', 'variable-anchor']) {
    const element = document.getElementById(id);
    new MutationObserver(() => {
      if (!element.hidden) report(id, [parseFloat(element.style.left), parseFloat(element.style.top)]);
    }).observe(element, {attributes: true, attributeFilter: ['style', 'hidden']});
  }
} else if (page.endsWith('preview.html')) {
  const preview = await core.call_command('get_preview');
  report('preview', [preview.width, preview.height]);
} else {
  await core.call_command('set_capture_sound', {sound: 'off'}).catch(() => {});
  report('ready', true);
}
"""


def reported(program, tag):
    return [r["value"] for r in program.reports() if isinstance(r, dict) and r.get("tag") == tag]


def press_as_it_shows(pointer, digit, at):
    """Presses Ctrl+Shift+<digit>, then clicks at `at` the moment a full-screen window is
    viewable; gives back how long after the shortcut the click went (ms)."""
    before = pointer.viewable_of_size(*SCREEN)
    pointer.keys("Control_L", "Shift_L", digit)
    sent = time.monotonic()
    deadline = sent + 30
    while not pointer.viewable_of_size(*SCREEN) - before:
        check(time.monotonic() < deadline, "no overlay showed")
        time.sleep(0.001)
    pointer.click(*at)
    return (time.monotonic() - sent) * 1000


def close_overlay(pointer):
    pointer.keys("Escape")
    wait_until(lambda: not pointer.viewable_of_size(*SCREEN), 20, what="the overlay to close")
    time.sleep(1.5)  # the next overlay page is loaded ahead a second after the last one starts


def close_preview(s, pointer):
    pointer.keys("Escape")
    wait_until(lambda: not s.visible_windows("Pictavo \u2014 workspace"), 20, what="the preview to close")
    time.sleep(1.5)


def fixed_and_two_click_regions(s, rounds, to_the_preview=True):
    program = s.start_probe(SCRIPT, "--minimized", env=REAL_PAGES)
    program.wait_report("ready", timeout=60)
    wait_until_held(s.display, "2", CONTROL | SHIFT, wait_until)
    time.sleep(2.0)  # the first overlay page is loaded ahead after the main page
    pointer = XPointer(s.display)
    try:
        for round_ in range(rounds):
            # The fixed region: a press outside its centred box draws a 16 x 16 box there.
            at = (200 + 40 * (round_ % 10), 300 + 20 * round_)  # left of the centred box
            boxes = len(reported(program, "selection"))
            after = press_as_it_shows(pointer, "2", at)
            wait_until(lambda: [list(at)] == [v for v in reported(program, "selection")[boxes:] if v == list(at)],
                       30, what="the fixed region's box at the press %r made %.0f ms after the shortcut, round %d: %r"
                       % (at, after, round_ + 1, reported(program, "selection")[boxes:]))
            close_overlay(pointer)

            # The two-click region: the press is its first corner, the next click its second.
            first, second = (300 + 30 * round_, 200), (700 + 30 * round_, 650)
            anchors = len(reported(program, "variable-anchor"))
            previews = len(reported(program, "preview"))
            after = press_as_it_shows(pointer, "1", first)
            wait_until(lambda: len(reported(program, "variable-anchor")) > anchors, 30,
                       what="the first corner of the press made %.0f ms after the shortcut, round %d"
                       % (after, round_ + 1))
            check(reported(program, "variable-anchor")[anchors] == list(first),
                  "first corner %r, pressed at %r" % (reported(program, "variable-anchor")[anchors], first))
            if not to_the_preview:
                close_overlay(pointer)
                continue
            pointer.click(*second)
            wait_until(lambda: len(reported(program, "preview")) > previews, 30, what="the preview")
            check(reported(program, "preview")[previews] == [second[0] - first[0], second[1] - first[1]],
                  "preview of %r from corners %r, %r" % (reported(program, "preview")[previews], first, second))
            close_preview(s, pointer)
    finally:
        pointer.close()
    check(program.alive(), program.stderr())
    check(not program.errors(), program.stderr())


def press_at_once():
    with Session("overlay-input", wm=True) as s:
        fixed_and_two_click_regions(s, rounds=3)


def press_at_once_under_load():
    with Session("overlay-input-loaded", wm=True) as s:
        busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(4)]
        try:
            # The first press is what is under test here, in 30 captures; the way on to the preview
            # is the quiet case's.
            fixed_and_two_click_regions(s, rounds=15, to_the_preview=False)
        finally:
            for process in busy:
                process.kill()
                process.wait()


def double_click_and_confirm_burst_complete_once():
    with Session("overlay-input-once", wm=True) as s:
        program = s.start_probe(SCRIPT, "--minimized", env=REAL_PAGES)
        program.wait_report("ready", timeout=60)
        wait_until_held(s.display, "2", CONTROL | SHIFT, wait_until)
        pointer = XPointer(s.display)
        written = set()
        try:
            for round_, confirm in enumerate(("double click", "burst")):
                boxes = len(reported(program, "selection"))
                previews = len(reported(program, "preview"))
                pointer.keys("Control_L", "Shift_L", "2")
                # The centred box is drawn and the cover has gone: the clicks reach the page as a
                # person's would, a double click with its dblclick.
                wait_until(lambda: len(reported(program, "selection")) > boxes, 30, what="the fixed region's box")
                wait_until(lambda: not unmanaged_windows(s), 10, what="the cover to go")
                if confirm == "double click":
                    s.xdotool("mousemove", 960, 540, "click", "--repeat", 2, "--delay", 80, 1)
                else:
                    s.xdotool("mousemove", 960, 540, "click", "--repeat", 8, "--delay", 10, 1)
                    s.xdotool("key", "--delay", 10, "Return", "Return", "Return", "Return")
                # Every preview file written, until any later completion would have written its own
                # (a preview lets go of its file once its page has it).
                pngs = set()
                deadline = time.monotonic() + 30
                while time.monotonic() < deadline:
                    pngs |= set(glob.glob(os.path.join(s.cache_folder, "frames", "preview-*.png")))
                    if len(reported(program, "preview")) > previews and deadline - time.monotonic() > 1.5:
                        deadline = time.monotonic() + 1.5
                    time.sleep(0.005)
                pngs -= written
                written |= pngs
                check(len(pngs) == 1, "after a %s, round %d: preview files %r" % (confirm, round_ + 1, pngs))
                check(len(reported(program, "preview")) == previews + 1, "the preview opened more than once")
                close_preview(s, pointer)
        finally:
            pointer.close()
        check(program.alive(), program.stderr())
        check("Pictavo preview:" not in program.stderr(), program.stderr())
        check(not program.errors(), program.stderr())


if __name__ == "__main__":
    sys.exit(main({"press_at_once": press_at_once, "press_at_once_under_load": press_at_once_under_load,
                   "double_click_and_confirm_burst_complete_once": double_click_and_confirm_burst_complete_once}))
