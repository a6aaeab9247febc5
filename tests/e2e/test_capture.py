"""Capture on the real screen: the full-screen tool straight into the preview, an overlay tool
with its frozen image and window list, the hand-over of a selection, a direct save, unknown
tools, a capture job that fails, the first capture made ready at start, the overlay's segment
let go by the X server too, and the open preview following its capture to the other monitor of
a screen split in two."""

import glob
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402
from sni_host import Item, Watcher  # noqa: E402

SETTLE = """
const settle = (promise) => promise.then((value) => ({ok: true, value: value}),
                                         (error) => ({ok: false, error: error}));
const core = window.__PICTAVO__.core;
const page = location.pathname;
"""
PREVIEW_TITLE = "Pictavo \u2014 workspace"


def prepare(s):
    """Pictures folder for the saves, and two test windows with known titles and places."""
    with open(os.path.join(s.config_home, "user-dirs.dirs"), "w") as f:
        f.write('XDG_PICTURES_DIR="$HOME/Pictures"\n')
    s.test_window("Lower window", "400x200+1700+600", "#20a040", "#ffffff")
    s.test_window("Upper window", "360x150+20+30", "#ff8000", "#0030ff")


def frames(s, pattern):
    return sorted(glob.glob(os.path.join(s.cache_folder, "frames", pattern)))


def differing_pixels(s, first, second, crop=None):
    """How many pixels differ between two images (optionally one crop of the second)."""
    second_args = [second] + (["-crop", crop, "+repage"] if crop else [])
    command = ["convert", first, "-alpha", "off", "(", *second_args, "-alpha", "off", ")",
               "-compose", "difference", "-composite", "-threshold", "0", "-format", "%[fx:mean*w*h]", "info:"]
    out = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    check(out.returncode == 0, "convert failed: " + out.stderr)
    return round(float(out.stdout))


def outer_rect(s, title):
    """The window's rectangle with the frame openbox put around it."""
    window = s.wait_window(title)
    x, y, width, height = s.geometry(window)
    extents = s.prop(window, "_NET_FRAME_EXTENTS").split("=")[-1]
    left, right, top, bottom = [int(v) for v in extents.split(",")]
    return x - left, y - top, width + left + right, height + top + bottom


def client_crop(s, title):
    """The window's inside, as an ImageMagick crop. Frames are left out: openbox draws them
    differently once another window has the focus."""
    x, y, width, height = s.geometry(s.wait_window(title))
    right, bottom = min(x + width, 1920), min(y + height, 1080)
    return "%dx%d+%d+%d" % (right - x, bottom - y, x, y)


def same_pixels(s, image, screen, crop):
    count = differing_pixels(s, image + "[" + crop + "]", screen, crop)
    check(count == 0, "%d pixels differ from the screen in %s" % (count, crop))


def clipped(rect, width=1920, height=1080):
    x, y, w, h = rect
    right, bottom = min(x + w, width), min(y + h, height)
    return max(x, 0), max(y, 0), right - max(x, 0), bottom - max(y, 0)


def full_screen():
    script = SETTLE + """
if (!page.includes('preview') && !page.includes('overlay')) {
  report('sound', await settle(core.call_command('set_capture_sound', {sound: 'off'})));
  report('start', await settle(core.call_command('start_tool', {mode: 'full'})));
}
if (page.includes('preview')) report('preview', await settle(core.call_command('get_preview')));
"""
    with Session("capture-full", wm=True) as s:
        prepare(s)
        program = s.start_probe(script)
        check(program.wait_report("sound")["ok"], "capture_sound not set")
        check(program.wait_report("start") == {"ok": True, "value": None}, "start_tool full")
        preview = program.wait_report("preview")
        check(preview["ok"], "get_preview: %r" % preview)
        info = preview["value"]
        check((info["width"], info["height"]) == (1920, 1080), "preview size %r" % info)
        check(os.path.dirname(info["imagePath"]) == os.path.join(s.cache_folder, "frames"), info["imagePath"])
        check(info["saveDirectory"] == os.path.join(s.home, "Pictures", "Rovevoza"), info["saveDirectory"])
        check(s.visible_windows(PREVIEW_TITLE), "no window titled " + PREVIEW_TITLE)
        check(not frames(s, "capture-*.bmp"), "the full-screen tool wrote an overlay image")
        # The two test windows lie outside the preview window: their pixels match the screen.
        screen = s.screenshot("e2e-capture-full")
        for title in ("Upper window", "Lower window"):
            same_pixels(s, info["imagePath"], screen, client_crop(s, title))
        check(not program.errors(), program.stderr())


def region_then_save():
    script = SETTLE + """
if (!page.includes('preview') && !page.includes('overlay')) {
  report('start', await settle(core.call_command('start_tool', {mode: 'region'})));
}
if (page.includes('overlay')) {
  report('mode', location.search);
  report('capture', await settle(core.call_command('get_capture')));
  await new Promise((done) => setTimeout(done, 4000));
  report('complete',
         await settle(core.call_command('complete_region', {rect: {x: 10, y: 20, width: 300, height: 100}})));
}
if (page.includes('preview')) {
  report('saved', await settle(core.call_command('save_preview', {format: 'WebP', saveAs: false})));
  report('saved-bmp', await settle(core.call_command('save_preview', {format: 'bmp', saveAs: false})));
}
"""
    with Session("capture-region", wm=True) as s:
        prepare(s)
        upper, lower = outer_rect(s, "Upper window"), outer_rect(s, "Lower window")
        insides = [client_crop(s, "Upper window"), client_crop(s, "Lower window")]
        before = s.screenshot("e2e-capture-region-before")
        program = s.start_probe(script)
        check(program.wait_report("start") == {"ok": True, "value": None}, "start_tool region")
        check(program.wait_report("mode") == "?mode=region", "overlay page query")
        capture = program.wait_report("capture")
        check(capture["ok"], "get_capture: %r" % capture)
        info = capture["value"]
        check(list(info) == ["imagePath", "width", "height", "screenX", "screenY", "selectionWidth",
                             "selectionHeight", "language", "windows"], "key order %r" % list(info))
        check((info["width"], info["height"], info["screenX"], info["screenY"]) == (1920, 1080, 0, 0), repr(info))
        bmp = info["imagePath"]
        # Named with the process id the program's process facts give.
        check(os.path.basename(bmp).startswith("capture-%d-" % program.pid) and bmp.endswith(".bmp")
              and os.path.exists(bmp), bmp)
        listed = [(w["title"], (w["x"], w["y"], w["width"], w["height"])) for w in info["windows"]]
        check(listed == [("Upper window", clipped(upper)), ("Lower window", clipped(lower))],
              "window list %r, expected %r" % (listed, [clipped(upper), clipped(lower)]))

        # The overlay: undecorated, topmost, exactly the monitor at its origin.
        overlay = s.wait_window("Pictavo")
        check(s.geometry(overlay) == (0, 0, 1920, 1080), "overlay geometry %r" % (s.geometry(overlay),))
        check("_NET_WM_STATE_ABOVE" in s.prop(overlay, "_NET_WM_STATE"), s.prop(overlay, "_NET_WM_STATE"))
        hints = s.prop(overlay, "_MOTIF_WM_HINTS")
        check(hints.split("=")[-1].split(",")[2].strip() == "0x0", "overlay decorated: " + hints)
        # The frozen image is the screen as it was before the program showed anything.
        for crop in insides:
            same_pixels(s, bmp, before, crop)

        # The overlay closes right after complete_region answers; on a busy machine its own
        # report of the answer can go down with it. The preview opening is the proof.
        s.wait_window(PREVIEW_TITLE)
        s.wait_no_window("Pictavo", timeout=10)
        completed = [r["value"] for r in program.reports() if isinstance(r, dict) and r.get("tag") == "complete"]
        check(completed in ([], [{"ok": True, "value": None}]), "complete_region: %r" % completed)
        saved = program.wait_report("saved")
        check(saved["ok"], "save_preview: %r" % saved)
        path = saved["value"]
        folder = os.path.join(s.home, "Pictures", "Rovevoza")
        check(os.path.dirname(path) == folder, path)
        name = os.path.basename(path)
        check(name.startswith("Pictavo_") and name.endswith(".webp")
              and len(name) == len("Pictavo_2025-03-07_14-05-09.webp"), name)
        check(differing_pixels(s, path, bmp, "300x100+10+20") == 0, "the saved WebP is not the selection")
        bmp_saved = program.wait_report("saved-bmp")["value"]
        check(bmp_saved.endswith(".bmp") and differing_pixels(s, bmp_saved, bmp, "300x100+10+20") == 0, bmp_saved)
        settings = s.settings()
        check((settings["selection_width"], settings["selection_height"]) == (300, 100), "selection size not stored")
        check(settings["format"] == "bmp", "format %r" % settings["format"])


def unknown_tools():
    script = SETTLE + """
for (const mode of ['ruler', 'Full', ''])
  report('tool:' + mode, await settle(core.call_command('start_tool', {mode: mode})));
"""
    with Session("capture-unknown", wm=True) as s:
        program = s.start_probe(script)
        for mode in ("ruler", "Full", ""):
            check(program.wait_report("tool:" + mode) == {"ok": False, "error": "Unknown tool"}, "mode %r" % mode)
        time.sleep(1.0)
        check(s.visible_windows(), "the main window was hidden")
        check(not os.path.exists(os.path.join(s.cache_folder, "frames")), "something was captured")


def failing_job():
    script = SETTLE + """
if (!page.includes('overlay')) report('start', await settle(core.call_command('start_tool', {mode: 'window'})));
"""
    with Session("capture-failing", wm=True) as s:
        # The frames folder cannot be made: a plain file has its name.
        os.makedirs(s.cache_folder, exist_ok=True)
        with open(os.path.join(s.cache_folder, "frames"), "w") as f:
            f.write("in the way")
        program = s.start_probe(script)
        check(program.wait_report("start") == {"ok": True, "value": None}, "start_tool window")
        lines = wait_until(lambda: [line for line in program.stderr().splitlines() if line.startswith("Pictavo: ")],
                           what="the error line")
        time.sleep(0.5)
        lines = [line for line in program.stderr().splitlines() if line.startswith("Pictavo: ")]
        check(len(lines) == 1 and "(os error" in lines[0], "error lines %r" % lines)
        window = s.wait_window("Pictavo", timeout=10)
        check(s.geometry(window)[2:] == (460, 700), "the main window is not back")
        check(not frames(s, "*"), "a frame was written")


def overlays(s):
    """The mapped overlays: windows titled "Pictavo" that cover the monitor (the main window
    has the same title)."""
    found = []
    for window in s.visible_windows("Pictavo"):
        try:
            if s.geometry(window)[2:] == (1920, 1080):
                found.append(window)
        except KeyError:  # destroyed between the listing and the query: not on screen
            pass
    return found


def thirty_captures_leave_only_the_capture_in_use():
    # Fixed regions completed into a preview, full screens, colour pickers closed unused; every
    # preview is closed from its page.
    script = SETTLE + """
if (!page.includes('preview') && !page.includes('overlay'))
  report('sound', await settle(core.call_command('set_capture_sound', {sound: 'off'})));
if (page.includes('overlay')) {
  const capture = await settle(core.call_command('get_capture'));
  report('overlay', capture.ok ? capture.value.imagePath : capture);
  if (location.search === '?mode=region') {
    report('complete', await settle(core.call_command('complete_region', {rect: {x: 0, y: 0, width: 64, height: 48}})));
  } else {
    await settle(core.call_command('close_window', {label: 'capture', reopenMain: true}));
  }
}
if (page.includes('preview')) {
  const preview = await settle(core.call_command('get_preview'));
  report('preview', preview.ok ? preview.value.imagePath : preview);
  await settle(core.call_command('close_window', {label: 'preview', reopenMain: true}));
}
"""
    steps = [("ctrl+shift+2", "preview"), ("ctrl+shift+4", "preview"), ("ctrl+shift+c", "overlay")]
    with Session("capture-thirty") as s:
        program = s.start_probe(script)
        check(program.wait_report("sound")["ok"], "capture_sound not set")

        def count(tag):
            return sum(1 for r in program.reports() if isinstance(r, dict) and r.get("tag") == tag)

        def press(keys, tag, timeout):
            before = count(tag)
            s.xdotool("key", keys)
            try:
                wait_until(lambda: count(tag) > before, timeout, what="a %s page after %s" % (tag, keys))
            except AssertionError:
                return False
            # Gone, not only asked to go: the next capture must not find it closing.
            wait_until(lambda: not s.visible_windows(PREVIEW_TITLE) and not overlays(s), 20, what="closed windows")
            return True

        # The shortcuts work once their thread has grabbed them.
        deadline = time.monotonic() + 60
        while not press("ctrl+shift+c", "overlay", 5):
            check(time.monotonic() < deadline, "the colour picker shortcut never worked:\n" + program.stderr())
        for number in range(30):
            keys, tag = steps[number % len(steps)]
            check(press(keys, tag, 40), "capture %d (%s) showed no %s page" % (number + 1, keys, tag))
        check(count("preview") == 20, "%d preview pages for 20 previews" % count("preview"))
        for tag in ("overlay", "preview"):
            failed = [r["value"] for r in program.reports()
                      if isinstance(r, dict) and r.get("tag") == tag and not isinstance(r["value"], str)]
            check(not failed, "%s pages were refused: %r" % (tag, failed))
        in_use = [r["value"] for r in program.reports() if isinstance(r, dict) and r.get("tag") == "overlay"][-1]
        check(os.path.basename(in_use).startswith("capture-%d-" % program.pid), in_use)
        try:
            wait_until(lambda: frames(s, "*") == [in_use], 20, what="only the frame in use")
        except AssertionError:
            check(False, "in the frames folder: %r; in use: %s" % (frames(s, "*"), in_use))
        check(not program.errors(), program.stderr())


def start_removes_earlier_runs_files():
    with Session("capture-leftovers") as s:
        folder = os.path.join(s.cache_folder, "frames")
        os.makedirs(os.path.join(folder, "capture-1-3.bmp"))  # a folder of a matching name
        elsewhere = os.path.join(s.root, "capture-1-4.bmp")
        earlier = ["capture-1-1765886400000000000.bmp", "preview-1-1765886400000000001.png"]
        others = ["notes.txt", "capture-1-1.bmp.bak", "preview-1-2.bmp"]
        for name in earlier + others + ["capture-1-3.bmp/capture-1-5.bmp"]:
            with open(os.path.join(folder, name), "w") as f:
                f.write("x")
        with open(elsewhere, "w") as f:
            f.write("not in the frames folder")
        os.symlink(elsewhere, os.path.join(folder, "capture-1-4.bmp"))
        program = s.start("--minimized")
        wait_until(lambda: not any(os.path.lexists(os.path.join(folder, name)) for name in earlier), 30,
                   what="the earlier run's files to go")
        time.sleep(1.0)  # the one pass over the folder has ended
        left = sorted(os.listdir(folder))
        check(left == sorted(others + ["capture-1-3.bmp", "capture-1-4.bmp"]), "left in the folder: %r" % left)
        check(os.listdir(os.path.join(folder, "capture-1-3.bmp")) == ["capture-1-5.bmp"], "a folder was emptied")
        check(os.path.islink(os.path.join(folder, "capture-1-4.bmp")) and os.path.exists(elsewhere),
              "a link was followed")
        check(program.alive(), "Pictavo ended:\n" + program.stderr())


def shared_segments(pid, size):
    """The program's shared-memory segments of that many bytes: id -> how many processes map it."""
    with open("/proc/sysvipc/shm") as f:
        rows = [line.split() for line in f.read().splitlines()[1:]]
    return {int(r[1]): int(r[6]) for r in rows if int(r[4]) == pid and int(r[3]) == size}


def start_prepares_the_first_capture():
    # A wide monitor and a narrow one; the pointer is on the narrow one.
    with Session("capture-prepared", screen="3840x1080") as s:
        s.x(["xrandr", "--setmonitor", "wide", "2560/677x1080/286+0+0", "screen"], check_result=True)
        s.x(["xrandr", "--setmonitor", "narrow", "1280/339x1080/286+2560+0", "none"], check_result=True)
        s.wait_pointer(3000, 500)
        Watcher(s)
        program = s.start_probe(SETTLE + "if (page.includes('overlay')) report('overlay', true);", "--minimized")
        frame = 1280 * 1080 * 4
        # Before any capture: the screen copy's segment and the overlay's, each mapped by the
        # program and the X server.
        wait_until(lambda: sorted(shared_segments(program.pid, frame).values()) == [2, 2], 20,
                   what=lambda: "two segments of the narrow monitor's size, mapped twice: %r"
                   % shared_segments(program.pid, frame))
        prepared = shared_segments(program.pid, frame)
        for other in (3840, 2560):
            check(not shared_segments(program.pid, other * 1080 * 4), "a segment of a %d-wide screen" % other)

        # The first capture uses them and makes none of its own.
        deadline = time.monotonic() + 60
        while not any(isinstance(r, dict) and r.get("tag") == "overlay" for r in program.reports()):
            check(time.monotonic() < deadline, "the region shortcut never worked:\n" + program.stderr())
            s.xdotool("key", "ctrl+shift+2")
            time.sleep(1.0)
        check(shared_segments(program.pid, frame).keys() == prepared.keys(),
              "the first capture made segments of its own: %r, prepared %r"
              % (shared_segments(program.pid, frame), prepared))
        check(not program.errors(), program.stderr())


def server_lets_go_of_the_overlays_segment():
    # The overlay's segment, let go of a few seconds after its overlay closed, is then mapped by
    # nobody: neither the program nor the X server, which paints the frozen screen from it.
    script = SETTLE + """
if (page.includes('overlay')) {
  report('overlay', true);
  await new Promise((resolve) => setTimeout(resolve, 500));
  await settle(core.call_command('close_window', {label: 'capture', reopenMain: true}));
}
"""
    with Session("capture-segment-let-go", wm=True) as s:
        program = s.start_probe(script, "--minimized", env={"PICTAVO_E2E_BACKDROP_KEEP_MS": "3000"})
        frame = 1920 * 1080 * 4
        deadline = time.monotonic() + 60
        while not any(isinstance(r, dict) and r.get("tag") == "overlay" for r in program.reports()):
            check(time.monotonic() < deadline, "the colour picker shortcut never worked:\n" + program.stderr())
            s.xdotool("key", "ctrl+shift+c")
            time.sleep(1.0)
        wait_until(lambda: not overlays(s), 20, what="the overlay to close")
        # What stays is the screen copy's segment, kept for minutes and mapped by both.
        wait_until(lambda: sorted(shared_segments(program.pid, frame).values()) == [2], 30,
                   what=lambda: "only the screen copy's segment, mapped twice: %r"
                   % shared_segments(program.pid, frame))
        check(not program.errors(), program.stderr())


def preview_follows_its_capture_to_the_other_monitor():
    with Session("capture-two-monitors", wm=True, screen="3840x1080") as s:
        s.split_monitors()
        watcher = Watcher(s)
        program = s.start("--minimized")
        item = Item(s, *watcher.registered())
        wait_until(lambda: item.prop("Status") == "Active", 20, what="the tray item to be active")
        full = [props.get("label", "") for _, props in item.layout()[1]].index("Fullscreen\tCtrl+Shift+4")
        width, height = 1120, 760
        # (pointer at the capture, where the preview is then): opened centred on the right
        # monitor; moved by the user and captured there again, it stays; captured on the left
        # monitor, it keeps its place relative to the monitor.
        rounds = (((2880, 540), (1920 + (1920 - width) // 2, (1080 - height) // 2)),
                  ((3700, 1000), (2000, 100)),
                  ((100, 50), (80, 100)))
        preview = None
        written = set()  # a preview's file goes once the next one is shown: names seen so far

        def written_now():
            written.update(frames(s, "preview-*.png"))
            return len(written)
        for number, (pointer, expected) in enumerate(rounds):
            s.wait_pointer(*pointer)
            item.click(full)
            # The capture is done once its preview image is written; the window, hidden for it,
            # is then moved and shown again.
            wait_until(lambda: written_now() == number + 1, interval=0.02, what="capture %d" % number)
            preview = preview or s.wait_window(PREVIEW_TITLE)
            wait_until(lambda: s.visible_windows(PREVIEW_TITLE) == [preview] and s.geometry(preview)[:2] == expected,
                       what=lambda: "round %d: the preview at %r, got %r (shown: %r)"
                       % (number, expected, s.geometry(preview), s.visible_windows(PREVIEW_TITLE)))
            if number == 0:
                s.xdotool("windowmove", preview, 2000, 100)
                wait_until(lambda: s.geometry(preview)[:2] == (2000, 100), what="the preview to move")
        check(s.geometry(preview)[2:] == (width, height), "the preview is %r" % (s.geometry(preview),))
        check(not program.errors(), program.stderr())


if __name__ == "__main__":
    sys.exit(main({"full_screen": full_screen, "region_then_save": region_then_save,
                   "unknown_tools": unknown_tools, "failing_job": failing_job,
                   "thirty_captures_leave_only_the_capture_in_use": thirty_captures_leave_only_the_capture_in_use,
                   "start_removes_earlier_runs_files": start_removes_earlier_runs_files,
                   "start_prepares_the_first_capture": start_prepares_the_first_capture,
                   "server_lets_go_of_the_overlays_segment": server_lets_go_of_the_overlays_segment,
                   "preview_follows_its_capture_to_the_other_monitor":
                       preview_follows_its_capture_to_the_other_monitor}))
