"""The real overlay and preview pages on the real screen: the fixed selection shows the frozen
image unchanged and Return hands exactly that rectangle to the preview; the preview's copy
button puts the PNG on the clipboard; while the overlay's page is held before it has drawn, the
screen already shows the frozen monitor pixel for pixel, first through the shell's cover and
then, once that has gone, through the window's own layer; a second and a third capture each
show the new screen."""

import glob
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402

REAL_PAGES = {"PICTAVO_E2E_REAL_PAGES": "1"}
PREVIEW_TITLE = "Pictavo \u2014 workspace"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
SCRIPT_HEAD = """
const core = window.__PICTAVO__.core;
const page = location.pathname;
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
if (!page.includes('overlay') && !page.includes('preview')) {
  await core.call_command('set_capture_sound', {sound: 'off'}).catch(() => {});
  report('start', await core.call_command('start_tool', {mode: MODE}).then(() => 'ok', (e) => String(e)));
}
"""


def frames(s, pattern):
    return sorted(glob.glob(os.path.join(s.cache_folder, "frames", pattern)))


def read_bmp(path):
    """(width, height, rows of RGB bytes top-down) of a 32-bit bottom-up BMP."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:2] == b"BM", "not a BMP: " + path)
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    check(bits == 32 and height > 0, "unexpected BMP layout: %d bits, height %d" % (bits, height))
    rows = []
    for y in range(height):
        start = offset + (height - 1 - y) * width * 4
        row = data[start:start + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
        rows.append(bytes(rgb))
    return width, height, rows


def read_rgb(s, path):
    """(width, height, rows of RGB bytes) of any image ImageMagick reads."""
    size = subprocess.run(["identify", "-format", "%w %h", path + "[0]"], stdout=subprocess.PIPE, text=True)
    width, height = [int(v) for v in size.stdout.split()]
    raw = subprocess.run(["convert", path + "[0]", "-alpha", "off", "-depth", "8", "rgb:-"],
                         stdout=subprocess.PIPE, check=True).stdout
    check(len(raw) == width * height * 3, "short raw image from " + path)
    return width, height, [raw[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def crop(rows, x, y, width, height):
    return [row[x * 3:(x + width) * 3] for row in rows[y:y + height]]


def first_difference(expected, actual, x0, y0):
    for dy, (want, got) in enumerate(zip(expected, actual)):
        if want != got:
            dx = next(i for i in range(0, len(want), 3) if want[i:i + 3] != got[i:i + 3]) // 3
            return "(%d, %d): expected %s, got %s" % (x0 + dx, y0 + dy, want[dx * 3:dx * 3 + 3].hex(),
                                                      got[dx * 3:dx * 3 + 3].hex())
    return None


def region_overlay_shows_frozen_screen_and_confirms():
    script = SCRIPT_HEAD.replace("MODE", "'region'") + """
if (page.endsWith('overlay.html')) {
  // The page's copy of the frozen pixels (over the backdrop it paints none of them).
  while (!screenDrawn) await pause(50);
  await frame(); await frame();
  const shown = document.getElementById('selection').getBoundingClientRect();
  report('overlay-ready', {pixels: [screenPixels.width, screenPixels.height], inner: [innerWidth, innerHeight],
                           ratio: devicePixelRatio,
                           selection: [shown.left, shown.top, shown.width, shown.height]});
}
"""
    with Session("overlay-real-region", wm=True) as s:
        # Known content under the centred selection and elsewhere; the pointer kept off it.
        centre = s.test_window("Centre window", "300x220+820+420", "#3050c0")
        s.test_window("Corner window", "240x120+30+40", "#20a040")
        s.wait_pointer(1900, 20)
        program = s.start_probe(script, env=REAL_PAGES)
        check(program.wait_report("start") == "ok", "start_tool region")
        ready = program.wait_report("overlay-ready", timeout=40)
        check(ready["pixels"] == [1920, 1080] and ready["inner"] == [1920, 1080] and ready["ratio"] == 1,
              "overlay page %r" % ready)
        # The page centres the stored 440 x 440, halves rounded up.
        x, y, width, height = 740, 320, 440, 440
        check(ready["selection"] == [x, y, width, height], "selection shown at %r" % ready["selection"])
        bmps = frames(s, "capture-*.bmp")
        check(len(bmps) == 1, "captured images %r" % bmps)
        bmp_width, bmp_height, frozen = read_bmp(bmps[0])
        check((bmp_width, bmp_height) == (1920, 1080), "capture size %dx%d" % (bmp_width, bmp_height))

        # Inside the frame (clear of border and handles) the overlay shows the frozen pixels as they are.
        inset = 12
        ix, iy, iw, ih = x + inset, y + inset, width - 2 * inset, height - 2 * inset
        expected_inside = crop(frozen, ix, iy, iw, ih)
        check(len(set(expected_inside)) > 1, "the selection holds one flat colour; the test proves nothing")
        # The live screen changes under the overlay: only a frozen image still shows the window.
        s.xdotool("windowunmap", centre)
        wait_until(lambda: not s.visible_windows("Centre window"), timeout=10, what="the centre window to go")
        outcome = {}

        def inside_matches():
            shot = s.screenshot("e2e-overlay-real-region")
            _, _, screen = read_rgb(s, shot)
            outcome["diff"] = first_difference(expected_inside, crop(screen, ix, iy, iw, ih), ix, iy)
            # Outside the frame the frozen screen is dimmed.
            outcome["dimmed"] = crop(screen, 300, 200, 40, 40) != crop(frozen, 300, 200, 40, 40)
            return outcome["diff"] is None and outcome["dimmed"]
        try:
            wait_until(inside_matches, timeout=10, interval=0.5, what="the overlay to show the frozen screen")
        except AssertionError:
            check(False, "the overlay differs from the captured image at %s (outside dimmed: %s)"
                  % (outcome.get("diff"), outcome.get("dimmed")))

        overlay = s.wait_window("Pictavo")
        s.xdotool("key", "Return")
        pngs = wait_until(lambda: frames(s, "preview-*.png"), timeout=20, what="preview-*.png")
        check(len(pngs) == 1, "preview images %r" % pngs)
        s.wait_window(PREVIEW_TITLE, timeout=20)
        wait_until(lambda: overlay not in s.visible_windows("Pictavo"), timeout=10, what="the overlay to go")
        # The file may still be growing when it first shows: read it once it decodes.
        preview = wait_until(lambda: _try_read(s, pngs[0]), timeout=10, what="a readable preview PNG")
        check(preview[:2] == (width, height), "preview size %dx%d" % preview[:2])
        difference = first_difference(crop(frozen, x, y, width, height), preview[2], x, y)
        check(difference is None, "the preview is not the selected crop: " + str(difference))
        check(not program.errors(), program.stderr())


def _try_read(s, path):
    try:
        return read_rgb(s, path)
    except (subprocess.CalledProcessError, ValueError, AssertionError):
        return None


def preview_copy_puts_png_on_clipboard():
    script = SCRIPT_HEAD.replace("MODE", "'full'") + """
if (page.endsWith('preview.html')) {
  const button = document.getElementById('copy-image');
  while (!document.getElementById('detail-size').textContent.includes('1920')) await pause(50);
  await frame(); await frame();
  const r = button.getBoundingClientRect();
  report('copy-button', {x: r.left + r.width / 2, y: r.top + r.height / 2, ratio: devicePixelRatio,
                         inner: [innerWidth, innerHeight]});
}
"""
    with Session("overlay-real-copy", wm=True) as s:
        program = s.start_probe(script, env=REAL_PAGES)
        check(program.wait_report("start") == "ok", "start_tool full")
        button = program.wait_report("copy-button", timeout=40)
        check(button["ratio"] == 1, "device pixel ratio %r" % button["ratio"])
        window = s.wait_window(PREVIEW_TITLE, timeout=20)
        left, top, width, height = s.geometry(window)
        check([width, height] == button["inner"], "the page does not fill the window: %r vs %r"
              % ((width, height), button["inner"]))

        def clipboard_png():
            out = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"], env=s.env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10).stdout
            return out if out.startswith(PNG_SIGNATURE) and len(out) > 24 else None
        check(clipboard_png() is None, "a PNG is on the clipboard before the click")
        s.wait_pointer(round(left + button["x"]), round(top + button["y"]))
        s.xdotool("click", 1)
        data = wait_until(clipboard_png, timeout=20, interval=0.3, what="a PNG on the clipboard")
        check(data[12:16] == b"IHDR", "the clipboard PNG has no IHDR first")
        size = struct.unpack(">II", data[16:24])
        check(size == (1920, 1080), "clipboard image %dx%d" % size)
        check(not program.errors(), program.stderr())


def unmanaged_windows(s, size=(1920, 1080)):
    """Ids of viewable override-redirect children of the root window of `size`."""
    found = []
    for line in s.x(["xwininfo", "-root", "-children"]).splitlines():
        words = line.split()
        if not words or not words[0].startswith("0x") or ("%dx%d+" % size) not in line:
            continue
        info = s.x(["xwininfo", "-id", words[0]])
        if "Override Redirect State: yes" in info and "Map State: IsViewable" in info:
            found.append(words[0])
    return found


def root_window_events(xev_output):
    """(event, window, override, size) for each create, map and destroy that xev saw on the root;
    the size ("WxH") only for a create."""
    events = []
    for block in xev_output.split("\n\n"):
        head = block.split(" event,")[0].strip()
        if head not in ("CreateNotify", "MapNotify", "DestroyNotify"):
            continue
        windows = [w.strip(",") for w in block.replace(",", " ").split() if w.startswith("0x")]
        size = ""
        if head == "CreateNotify" and "width" in block:
            after = block.split("width", 1)[1].replace(",", " ").split()
            size = "%sx%s" % (after[0], after[2])
        events.append((head, windows[-1] if windows else None, "override YES" in block, size))
    return events


def frozen_screen_shows_before_the_page_has_drawn():
    # The overlay page is held (its only thread busy) until the test has looked at the screen:
    # what shows then is the shell's, and it must already be the frozen monitor, pixel for pixel:
    # first in the plain cover window the shell maps at once, then, once that has gone, in the
    # overlay window's own layer under its page.
    script = SCRIPT_HEAD.replace("MODE", "'region'") + """
if (page.endsWith('overlay.html')) {
  const go = core.file_url('CACHE/go');
  report('holding', Boolean(document.getElementById('loading')));
  for (;;) {
    const request = new XMLHttpRequest();
    request.open('GET', go + '?v=' + Date.now(), false);
    try { request.send(); } catch (e) { continue; }
    if (request.status === 200) break;
  }
  report('released', Boolean(document.getElementById('loading')));
}
"""
    with Session("overlay-real-held", wm=True) as s:
        centre = s.test_window("Centre window", "300x220+820+420", "#3050c0")
        s.wait_pointer(1900, 20)
        xev = subprocess.Popen(["xev", "-root", "-event", "substructure"], env=s.env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
        time.sleep(0.5)  # its selection is made before anything is captured
        program = s.start_probe(script.replace("CACHE", s.cache_folder), env=REAL_PAGES)
        check(program.wait_report("start") == "ok", "start_tool region")
        check(program.wait_report("holding", timeout=40) is True, "the overlay page had drawn before it was held")
        bmps = frames(s, "capture-*.bmp")
        check(len(bmps) == 1, "captured images %r" % bmps)
        _, _, frozen = read_bmp(bmps[0])
        # Only a frozen image still shows the window once it has gone from the live screen.
        s.xdotool("windowunmap", centre)
        wait_until(lambda: not s.visible_windows("Centre window"), timeout=10, what="the centre window to go")
        outcome = {}

        def whole_monitor_matches():
            _, _, screen = read_rgb(s, s.screenshot("e2e-overlay-real-held"))
            outcome["diff"] = first_difference(frozen, screen, 0, 0)
            return outcome["diff"] is None
        try:
            wait_until(whole_monitor_matches, timeout=20, interval=0.5, what="the frozen monitor on screen")
        except AssertionError:
            raise AssertionError("the held overlay does not show the frozen monitor: %s" % outcome.get("diff"))
        # The cover's picture goes once the window has painted, its input-only window once the page
        # says its content is on show (at the latest after 5 s); neither stays.
        wait_until(lambda: not unmanaged_windows(s), timeout=10, what="the cover to go")
        check(whole_monitor_matches(), "without the cover the held overlay shows %s" % outcome.get("diff"))
        xev.terminate()
        events = root_window_events(xev.communicate(timeout=10)[0])
        covers = [e[1] for e in events if e[0] == "CreateNotify" and e[2] and e[3] == "1920x1080"]
        check(len(covers) == 2, "full-screen covers made: %r" % events)
        for cover in covers:
            seen = [e[0] for e in events if e[1] == cover]
            check(seen == ["CreateNotify", "MapNotify", "DestroyNotify"], "the cover's events: %r" % seen)
        with open(os.path.join(s.cache_folder, "go"), "w") as f:
            f.write("go")
        check(program.wait_report("released", timeout=40) is True, "the page drew while it was held")
        check(not program.errors(), program.stderr())


def second_capture_shows_the_new_screen():
    # The first overlay waits for a file the test writes once the screen has changed, then starts
    # the next capture; each overlay reports the frame it drew.
    script = SCRIPT_HEAD.replace("MODE", "'region'") + """
if (page.endsWith('overlay.html')) {
  for (let i = 0; i < 400 && !screenDrawn; i++) await pause(50);
  const payload = await core.call_command('get_capture');
  const centre = Array.from(screenPixels.data.slice((540 * 1920 + 960) * 4, (540 * 1920 + 960) * 4 + 3));
  report('overlay-' + payload.imagePath, centre);
  // The file names the capture whose overlay starts the next one.
  const go = core.file_url(payload.imagePath.replace(/frames\\/[^/]*$/, 'go'));
  for (let i = 0; i < 600; i++) {
    const answer = await fetch(go + '?v=' + Date.now());
    if (answer.ok && payload.imagePath.endsWith(await answer.text())) {
      await core.call_command('start_tool', {mode: 'region'});
      break;
    }
    await pause(50);
  }
}
"""
    with Session("overlay-real-second", wm=True) as s:
        shown = s.test_window("First window", "300x220+810+430", "#c03030")
        s.xdotool("mousemove", 1900, 20)
        program = s.start_probe(script, env=REAL_PAGES)
        check(program.wait_report("start") == "ok", "start_tool region")
        bmps = wait_until(lambda: frames(s, "capture-*.bmp"), timeout=40, what="the first capture")
        check(program.wait_report("overlay-" + bmps[0], timeout=40) == [0xc0, 0x30, 0x30],
              "the first overlay does not show the first window")
        # The third capture is the first whose frame goes into memory an earlier one let go of.
        for title, colour in (("Second window", "#30a050"), ("Third window", "#3050c0")):
            # Under the open overlay the screen changes; then the next capture starts at once.
            s.xdotool("windowunmap", shown)
            # Under the overlay it cannot be seen painted: mapped is all there is to wait for.
            s._helpers.append(subprocess.Popen(["xmessage", "-geometry", "300x220+810+430", "-bg", colour, "-fg",
                                                "#ffffff", "-title", title, title], env=s.env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                               start_new_session=True))
            shown = s.wait_window(title, timeout=20)
            # Read now: the frame goes once the next capture's overlay has replaced its own.
            earlier = crop(read_bmp(bmps[-1])[2], 900, 500, 120, 80)
            with open(os.path.join(s.cache_folder, "go"), "w") as f:
                f.write(os.path.basename(bmps[-1]))
            count = len(bmps) + 1
            now = wait_until(lambda: [path for path in frames(s, "capture-*.bmp") if path not in bmps],
                             timeout=40, what="capture %d" % count)
            latest = now[0]
            check(program.wait_report("overlay-" + latest, timeout=40) == list(bytes.fromhex(colour[1:])),
                  "overlay %d does not show the new screen" % count)
            _, _, frozen = read_bmp(latest)
            expected = crop(frozen, 900, 500, 120, 80)
            check(expected != earlier, "two captures hold the same screen")

            def shows_latest():
                _, _, screen = read_rgb(s, s.screenshot("e2e-overlay-real-%d" % count))
                return first_difference(expected, crop(screen, 900, 500, 120, 80), 900, 500) is None
            wait_until(shows_latest, timeout=20, interval=0.5, what="the screen to show capture %d" % count)
            check(len(s.visible_windows("Pictavo")) == 1, "more than one overlay is open")
            bmps.append(latest)
        check(not program.errors(), program.stderr())


if __name__ == "__main__":
    sys.exit(main({"region_overlay_shows_frozen_screen_and_confirms": region_overlay_shows_frozen_screen_and_confirms,
                   "preview_copy_puts_png_on_clipboard": preview_copy_puts_png_on_clipboard,
                   "frozen_screen_shows_before_the_page_has_drawn": frozen_screen_shows_before_the_page_has_drawn,
                   "second_capture_shows_the_new_screen": second_capture_shows_the_new_screen}))
