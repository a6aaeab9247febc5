"""What a capture needed goes when its windows have gone: the overlay's and the preview's pages
run in a web process of their own, which ends a little after the last of them closes (a fresh
one is started for the next capture, beside the main page's, which stays); and the toolkit's
upload pool, sized for the full-screen overlay, goes with them, from the program and from the
X server."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from capture_memory import CAPTURE_LOOP_SCRIPT, child_processes, program_segments, server_shared_kib  # noqa: E402
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402

REAL_PAGES = {"PICTAVO_E2E_REAL_PAGES": "1"}
PREVIEW_TITLE = "Pictavo \u2014 workspace"
WIDTH, HEIGHT = 1920, 1080
# The program keeps what the next capture's copy and overlay need, each one frame in size.
FRAME_KIB = WIDTH * HEIGHT * 4 // 1024


def web_processes(program):
    return set(child_processes(program.pid, "WebKitWebProcess"))


def stable(read, seconds=3.0, timeout=40.0):
    """A reading that has stayed the same for `seconds`."""
    last, since = None, time.monotonic()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = read()
        if value != last:
            last, since = value, time.monotonic()
        elif time.monotonic() - since >= seconds:
            return value
        time.sleep(0.25)
    return last


def capture_process_ends_and_upload_pool_goes():
    with Session("passing-pages", screen="%dx%d" % (WIDTH, HEIGHT)) as s:
        program = s.start_probe(CAPTURE_LOOP_SCRIPT, env=REAL_PAGES)
        program.wait_report("ready")
        # The capture's process starts a while after the start's capture preparation; a loaded
        # machine can hold it back for longer than the readings take to settle.
        wait_until(lambda: len(web_processes(program)) >= 2, 60, interval=0.5,
                   what="the web process for the next capture to start")
        before = stable(lambda: web_processes(program))
        check(len(before) == 2, "the main page's web process and one for the next capture: %r" % before)
        count = lambda tag: sum(1 for r in program.reports()  # noqa: E731
                                if isinstance(r, dict) and r.get("tag") == tag)
        for n in range(1, 3):
            wait_until(lambda: count("preview") >= n or s.xdotool("key", "ctrl+shift+2"), 90, interval=3,
                       what="capture %d" % n)
            check(count("overlay") >= n, "capture %d had no overlay" % n)
            wait_until(lambda: not s.visible_windows(PREVIEW_TITLE), 20, what="the preview to close")
            # The capture's process stays a while for the next capture of a run, then goes.
            wait_until(lambda: web_processes(program) != before, 90, interval=1,
                       what="capture %d's web process to end" % n)
            after = stable(lambda: web_processes(program))
            check(len(after) == 2 and len(after & before) == 1,
                  "capture %d: the capture's web process goes, one fresh process waits, the main page's stays:"
                  " %r then %r" % (n, before, after))
            before = after
        sizes = stable(lambda: [kib for _, kib, _ in program_segments(program.pid)])
        check(all(size <= FRAME_KIB for size in sizes),
              "segments left (KiB) beyond the prepared copy and overlay (%d KiB each): %r" % (FRAME_KIB, sizes))
        mapped = server_shared_kib(s._helpers[0].pid)
        check(mapped <= sum(sizes) + 1024, "the X server still maps %d KiB of shared memory" % mapped)
        check(program.alive() and not program.errors(), "errors: %r" % program.errors())


if __name__ == "__main__":
    sys.exit(main({"capture_process_ends_and_upload_pool_goes": capture_process_ends_and_upload_pool_goes}))
