"""Memory over a long run of captures, measured from outside the program.

Starts the test build with the real pages under a private Xvfb, then makes --captures captures
through the shortcuts, alternating the fixed region (its overlay hands a selection to the
preview) and the full screen; each preview closes itself once loaded. After the first ten and
after the last, it waits for the program to settle and reads the proportional set size (PSS,
/proc/<pid>/smaps_rollup) of the program and of its web processes, and the shared-memory
segments the X server still has attached (ipcs). Prints both readings and their ratio.
Usage: python3 bench/capture_soak/run.py [--captures N] [--size WxH]
Needs the build of pictavo_e2e (PICTAVO_E2E_PROGRAM, default build/tests/e2e/pictavo_e2e)."""

import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "lib"))
from pictavo_e2e import Session, wait_until  # noqa: E402

SCRIPT = """
const core = window.__PICTAVO__.core;
const page = location.pathname;
const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
if (page.endsWith('overlay.html')) {
  for (let i = 0; i < 4000; i++) {
    await frame();
    if (!document.getElementById('loading') && document.getElementById('screen').width > 0) break;
  }
  await core.call_command('complete_region', {rect: {x: 10, y: 10, width: 400, height: 300}});
} else if (page.endsWith('preview.html')) {
  report('preview', true);
  await core.call_command('close_window', {label: 'preview', reopenMain: false});
} else {
  await core.call_command('set_capture_sound', {sound: 'off'});
  report('ready', true);
}
"""


def pss_kib(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def web_processes(pid):
    out = subprocess.run(["pgrep", "-P", str(pid), "-f", "WebKitWebProcess"], stdout=subprocess.PIPE, text=True).stdout
    return [int(p) for p in out.split()]


def attached_segments_kib(pid):
    """Sizes of the shared-memory segments the program made that are still attached somewhere
    (the X server keeps one mapped until it is told to let it go)."""
    mine = set()
    for line in subprocess.run(["ipcs", "-m", "-p"], stdout=subprocess.PIPE, text=True).stdout.splitlines():
        fields = line.split()
        if len(fields) >= 4 and fields[0].isdigit() and fields[2] == str(pid):
            mine.add(fields[0])
    total = 0
    for line in subprocess.run(["ipcs", "-m"], stdout=subprocess.PIPE, text=True).stdout.splitlines():
        fields = line.split()
        if len(fields) >= 6 and fields[1] in mine:
            total += int(fields[4]) // 1024
    return total


def reading(program):
    time.sleep(8)  # the spare view, idle timers and the web process's own collection settle
    webs = web_processes(program.pid)
    return {"program": pss_kib(program.pid), "web": sum(pss_kib(p) for p in webs),
            "segments": attached_segments_kib(program.pid)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--captures", type=int, default=200)
    parser.add_argument("--size", default="1920x1080")
    args = parser.parse_args()
    os.environ.setdefault("PICTAVO_E2E_PROGRAM", os.path.join(ROOT, "build", "tests", "e2e", "pictavo_e2e"))
    with Session("capture-soak", screen=args.size) as s:
        program = s.start_probe(SCRIPT, env={"PICTAVO_E2E_REAL_PAGES": "1"})
        program.wait_report("ready")
        previews = lambda: sum(1 for r in program.reports()  # noqa: E731
                               if isinstance(r, dict) and r.get("tag") == "preview")
        # The shortcuts are registered once a press opens the preview.
        wait_until(lambda: s.xdotool("key", "ctrl+shift+4") or previews() > 0, 60, interval=2, what="a first capture")
        wait_until(lambda: not s.visible_windows("Pictavo \u2014 workspace"), 20, what="the preview to close")
        readings = {}
        for n in range(1, args.captures + 1):
            before = previews()
            keys = "ctrl+shift+2" if n % 2 else "ctrl+shift+4"
            wait_until(lambda: previews() > before or s.xdotool("key", keys), 60, interval=3, what="capture %d" % n)
            wait_until(lambda: not s.visible_windows("Pictavo \u2014 workspace"), 20, what="the preview to close")
            if n in (10, args.captures):
                readings[n] = reading(program)
                print("after %d captures: program %d MiB, web processes %d MiB, segments %d MiB"
                      % (n, readings[n]["program"] // 1024, readings[n]["web"] // 1024,
                         readings[n]["segments"] // 1024), flush=True)
        first, last = readings[10], readings[args.captures]
        print("ratio %d/10: program %.2f, web processes %.2f"
              % (args.captures, last["program"] / first["program"], last["web"] / max(first["web"], 1)))
        print("files in frames/: %d" % len(os.listdir(os.path.join(s.cache_folder, "frames"))))


if __name__ == "__main__":
    main()
