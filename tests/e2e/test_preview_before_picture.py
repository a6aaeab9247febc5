"""A new preview window shows the captured picture the moment it maps, while its page still waits
for its own image, in the very place the page then draws it: the pixels read back from the screen
are the capture's, and the page's picture lands over them without a jump. The page's image load
is held by the test."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402
from test_overlay_real import PREVIEW_TITLE, REAL_PAGES, SCRIPT_HEAD, frames, read_rgb  # noqa: E402

# Four flat blocks over the desktop, each its own colour, so that a picture shrunk to fit keeps
# them and a picture out of place shows the wrong one.
BLOCKS = [((80, 80, 820, 440), "#c03030"), ((1020, 80, 820, 440), "#30c050"),
          ((80, 560, 820, 440), "#3050c0"), ((1020, 560, 820, 440), "#c03080")]
SCRIPT = SCRIPT_HEAD.replace("MODE", "'full'") + """
if (page.endsWith('preview.html')) {
  // The page's image is set only once the test writes "go".
  const picture = document.getElementById('preview-image');
  const go = core.file_url('CACHE/go');
  const setSource = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src').set;
  Object.defineProperty(picture, 'src', {configurable: true, set(value) {
    report('held', {shown: document.documentElement.hasAttribute('data-tool-shown')});
    (async () => {
      while (!(await fetch(go + '?v=' + Date.now())).ok) await pause(50);
      setSource.call(picture, value);
    })();
  }});
  while (!document.documentElement.hasAttribute('data-tool-shown')) await pause(20);
  await frame(); await frame();
  const box = picture.getBoundingClientRect();
  const scale = window.devicePixelRatio;
  // The picture's own pixels, inside its border.
  report('shown', {left: (box.left + 1) * scale, top: (box.top + 1) * scale,
                   width: (box.width - 2) * scale, height: (box.height - 2) * scale});
}
"""


def grab(s, x, y, width, height):
    """Rows of RGB bytes of a screen area."""
    raw = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y), "-depth", "8",
                          "rgb:-"], env=s.env, stdout=subprocess.PIPE, check=True).stdout
    check(len(raw) == width * height * 3, "short screen read")
    return [raw[row * width * 3:(row + 1) * width * 3] for row in range(height)]


def near(a, b, slack=3):
    return all(abs(x - y) <= slack for x, y in zip(a, b))


def preview_picture_on_show_before_the_page_image():
    # No window manager: its frames round the blocks would be thin lines the two filters blend
    # each their own way.
    with Session("preview-before-picture") as s:
        for number, ((x, y, width, height), colour) in enumerate(BLOCKS):
            s.test_window("Block %d" % number, "%dx%d+%d+%d" % (width, height, x, y), colour, colour)
        s.wait_pointer(1900, 1060)
        program = s.start_probe(SCRIPT.replace("CACHE", s.cache_folder), env=REAL_PAGES)
        check(program.wait_report("start") == "ok", "start_tool full")
        check(program.wait_report("held", timeout=40) == {"shown": False}, "the page had drawn its picture")
        window = s.wait_window(PREVIEW_TITLE)
        left, top, width, height = s.geometry(window)
        # Read while the page still waits for its image.
        before = grab(s, left, top, width, height)
        png = wait_until(lambda: frames(s, "preview-*.png"), timeout=20, what="preview-*.png")[0]
        captured_width, captured_height, captured = read_rgb(s, png)
        with open(os.path.join(s.cache_folder, "go"), "w") as f:
            f.write("go")
        rect = program.wait_report("shown", timeout=40)
        after = grab(s, left, top, width, height)

        # Where the page put its picture, the early one showed the capture: each point a quarter
        # of the way into a block, carried into the fitted picture.
        mismatches = []
        for (x, y, block_width, block_height), _ in BLOCKS:
            for fx, fy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
                sx, sy = int(x + fx * block_width), int(y + fy * block_height)
                want = tuple(captured[sy][sx * 3:sx * 3 + 3])
                px = int(rect["left"] + (sx + 0.5) * rect["width"] / captured_width)
                py = int(rect["top"] + (sy + 0.5) * rect["height"] / captured_height)
                early = tuple(before[py][px * 3:px * 3 + 3])
                late = tuple(after[py][px * 3:px * 3 + 3])
                if not (near(early, want) and near(late, want)):
                    mismatches.append(((sx, sy), want, early, late))
        check(not mismatches, "captured pixel, early and page picture: %r" % mismatches[:4])

        # The page's picture lands on the early one: the two filters blend the blocks' edges and
        # thin lines each their own way, but one pixel off in any direction they part far more
        # than where they lie.
        x0, y0 = round(rect["left"]), round(rect["top"])
        x1, y1 = round(rect["left"] + rect["width"]), round(rect["top"] + rect["height"])

        def differing(dx, dy):
            return sum(1 for row in range(y0 + 1, y1 - 1) for col in range(x0 + 1, x1 - 1)
                       if not near(before[row][col * 3:col * 3 + 3],
                                   after[row + dy][(col + dx) * 3:(col + dx) * 3 + 3], 24))
        in_place = differing(0, 0)
        shifted = min(differing(dx, dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        check(in_place * 4 < shifted * 3 and in_place < (x1 - x0) * (y1 - y0) // 20,
              "the page's picture is off the early one: %d pixels differ in place, %d a pixel off"
              % (in_place, shifted))
        check(program.alive(), program.stderr())
        check(not program.errors(), program.stderr())


if __name__ == "__main__":
    sys.exit(main({"preview_picture_on_show_before_the_page_image": preview_picture_on_show_before_the_page_image}))
