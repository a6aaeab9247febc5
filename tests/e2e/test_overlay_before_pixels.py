"""Each overlay tool is on screen, read back from the screen, while its page still waits for the
frozen screen's pixels; a colour picked and a magnifier opened in that time show the pixels they
were pointed at once the pixels come. The page's fetch of the frame file is held by the test."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402
from test_overlay_real import REAL_PAGES, SCRIPT_HEAD, frames, read_bmp  # noqa: E402

KNOWN = (0xC0, 0x30, 0x80)  # the colour of the window the picker and the magnifier point at
KNOWN_AT = (1680, 790)  # inside it, clear of its text and button
SCRIPT = SCRIPT_HEAD + """
if (page.endsWith('overlay.html')) {
  // The frame file waits until the test writes "go".
  const go = core.file_url('CACHE/go');
  const fetchNow = window.fetch;
  window.fetch = async (url, ...rest) => {
    if (String(url).includes('/frames/')) {
      report('held', {drawn: screenDrawn});
      while (!(await fetchNow(go + '?v=' + Date.now())).ok) await pause(50);
    }
    return fetchNow(url, ...rest);
  };
  while (!screenDrawn) await pause(50);
  await frame(); await frame();
  const lens = document.querySelector('#lens canvas');
  const middle = Array.from(lens.getContext('2d').getImageData(lens.width >> 1, lens.height >> 1, 1, 1).data);
  report('drawn', {hex: document.getElementById('result-hex').textContent, lens: middle.slice(0, 3),
                   lensShown: !document.getElementById('lens').hidden});
}
"""


def blend(over, alpha, under):
    return tuple(round(alpha * o + (1 - alpha) * u) for o, u in zip(over, under))


def near(a, b, slack=5):
    return all(abs(x - y) <= slack for x, y in zip(a, b))


# Per tool: where to look and what the tool puts there over the frozen pixel (colour, opacity):
# the fixed region's dim, the two-click region's tool bar, the window pick's dim outside the
# highlighted window, and the colour picker's and magnifier's tip bar.
TOOLS = {
    "region": ((300, 200), (8, 9, 10), 0.57),
    "variable": ((960, 1080 - 24 - 20), (30, 32, 35), 0.96),
    "window": ((300, 200), (8, 9, 10), 0.57),
    "color": ((960, 22 + 29), (28, 30, 33), 0.94),
    "magnifier": ((960, 22 + 29), (28, 30, 33), 0.94),
}


def tool_on_screen_before_pixels(mode):
    (x, y), colour, alpha = TOOLS[mode]
    script = SCRIPT.replace("MODE", repr(mode))
    with Session("overlay-before-pixels-" + mode, wm=True) as s:
        # A light desktop, so that whatever a tool puts over it shows.
        s.test_window("Light", "1900x1040+0+0", "#d8d0b0", "#d8d0b0")
        s.test_window("Known", "200x200+1500+600", "#%02x%02x%02x" % KNOWN)
        s.wait_pointer(1900, 20)
        program = s.start_probe(script.replace("CACHE", s.cache_folder), env=REAL_PAGES)
        check(program.wait_report("start") == "ok", "start_tool " + mode)
        check(program.wait_report("held", timeout=40) == {"drawn": False}, "the page had its pixels")
        _, _, rows = read_bmp(frames(s, "capture-*.bmp")[0])
        frozen = tuple(rows[y][x * 3:x * 3 + 3])
        if mode == "window":
            s.wait_pointer(*KNOWN_AT)  # the window under the pointer is picked out, the rest dimmed
        expected = blend(colour, alpha, frozen)
        check(not near(expected, frozen, 30), "the tool's mark %r would not show over %r" % (expected, frozen))
        seen = {}

        def tool_shown():
            seen["pixel"] = s.pixel(x, y)
            return seen["pixel"] is not None and near(seen["pixel"], expected)
        wait_until(tool_shown, 20, interval=0.1,
                   what="the %s tool at (%d, %d): %r over %r" % (mode, x, y, expected, frozen))
        if mode == "color":
            s.xdotool("mousemove", *KNOWN_AT, "click", 1)
        elif mode == "magnifier":
            s.wait_pointer(*KNOWN_AT)
        with open(os.path.join(s.cache_folder, "go"), "w") as f:
            f.write("go")
        drawn = program.wait_report("drawn", timeout=40)
        if mode == "color":
            check(drawn["hex"] == "#%02X%02X%02X" % KNOWN, "picked before the pixels came: %r" % drawn)
        elif mode == "magnifier":
            check(drawn["lensShown"] and drawn["lens"] == list(KNOWN), "the loupe once the pixels came: %r" % drawn)
        check(program.alive(), program.stderr())
        check(not program.errors(), program.stderr())


if __name__ == "__main__":
    sys.exit(main({"%s_on_screen_before_its_pixels" % mode: (lambda m=mode: tool_on_screen_before_pixels(m))
                   for mode in TOOLS}))
