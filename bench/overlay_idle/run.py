"""CPU that the idle fixed-region overlay costs, measured from outside the program.

Starts the test build with the real pages under a private Xvfb (plus openbox), has the main page
call start_tool "region", waits until the overlay page has drawn the frozen screen, lets it settle
(--settle seconds, 10 by default: on a busy machine the web process is still finishing the first
paints several seconds after the page has drawn) and then reads utime + stime of the core and of
each of its child processes (the web processes) from /proc/<pid>/stat over a window of --seconds
(5 by default). Prints the share of
one core each process used, per run, and the median over the runs.
Usage: python3 bench/overlay_idle/run.py [--runs N] [--seconds S] [--settle S]
Needs the build of pictavo_e2e (PICTAVO_E2E_PROGRAM, default build/tests/e2e/pictavo_e2e)."""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "lib"))
from capture_memory import PAGE_SCRIPT_HEAD, WAIT_FOR_OVERLAY_PIXELS  # noqa: E402
from pictavo_e2e import Session  # noqa: E402

REAL_PAGES = {"PICTAVO_E2E_REAL_PAGES": "1"}
TICKS = os.sysconf("SC_CLK_TCK")

SCRIPT = PAGE_SCRIPT_HEAD + """
if (page.endsWith('overlay.html')) {
""" + WAIT_FOR_OVERLAY_PIXELS + """
  report('drawn', true);
} else if (!page.includes('preview')) {
  await core.call_command('set_capture_sound', {sound: 'off'}).catch(() => {});
  await core.call_command('start_tool', {mode: 'region'});
}
"""


def stat_fields(pid):
    with open("/proc/%d/stat" % pid) as f:
        text = f.read()
    # The command name may hold spaces; the fields after it are fixed.
    name = text[text.index("(") + 1:text.rindex(")")]
    return name, text[text.rindex(")") + 2:].split()


def cpu_ticks(pid):
    _, fields = stat_fields(pid)
    return int(fields[11]) + int(fields[12])  # utime, stime


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            _, fields = stat_fields(int(entry))
        except (OSError, ValueError):
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def one_run(seconds, settle):
    with Session("overlay-idle", wm=True) as s:
        s.xdotool("mousemove", 960, 540)
        program = s.start_probe(SCRIPT, env=REAL_PAGES)
        program.wait_report("drawn", timeout=60)
        time.sleep(settle)
        pids = [program.pid] + children(program.pid)
        names = {pid: stat_fields(pid)[0] for pid in pids}
        before = {pid: cpu_ticks(pid) for pid in pids}
        start = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        after = {pid: cpu_ticks(pid) for pid in pids}
        shares = {}
        for pid in pids:
            share = (after[pid] - before[pid]) / TICKS / elapsed * 100
            shares[names[pid]] = shares.get(names[pid], 0.0) + share
        return shares


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--settle", type=float, default=10.0)
    args = parser.parse_args()
    os.environ.setdefault("PICTAVO_E2E_PROGRAM", os.path.join(ROOT, "build", "tests", "e2e", "pictavo_e2e"))
    os.environ.setdefault("PICTAVO_PROGRAM", os.environ["PICTAVO_E2E_PROGRAM"])
    results = []
    for run in range(args.runs):
        shares = one_run(args.seconds, args.settle)
        results.append(shares)
        print("run %d: %s" % (run + 1, ", ".join("%s %.1f %%" % kv for kv in sorted(shares.items()))))
    names = sorted({name for shares in results for name in shares})
    print("median over %d runs of %.0f s (share of one core):" % (args.runs, args.seconds))
    for name in names:
        print("  %-20s %.1f %%" % (name, statistics.median(shares.get(name, 0.0) for shares in results)))


if __name__ == "__main__":
    main()
