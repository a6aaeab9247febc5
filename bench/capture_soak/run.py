"""Memory over a long run of captures, and memory while idle in the tray, measured from outside
the program.

Starts the test build with the real pages under a private Xvfb, then makes --captures captures
of one kind through the shortcuts: `--tool region` (Ctrl+Shift+2, the fixed region: its overlay
hands a selection to the preview) or `--tool full` (Ctrl+Shift+4, the full screen straight to the
preview); each preview closes itself once loaded. It reads the proportional and resident set
sizes (PSS, RSS; /proc/<pid>/smaps_rollup) of the program and of its WebKit processes right
after start, after the first ten captures, after the last, and --after seconds after the last
window went; and the shared-memory segments the program made that are still there (`ipcs -m`)
with the ones the X server maps (/proc/<Xvfb>/maps).
`--idle SECONDS` measures the tray instead: the program started with --minimized (2 s after its
main page is ready), then one capture and SECONDS of idle time after it.
Usage: python3 bench/capture_soak/run.py [--captures N] [--tool region|full] [--size WxH]
       [--after SECONDS] [--idle SECONDS]
Needs the build of pictavo_e2e (PICTAVO_E2E_PROGRAM, default build/tests/e2e/pictavo_e2e)."""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "lib"))
from capture_memory import CAPTURE_LOOP_SCRIPT, child_processes, program_segments, server_shared_kib  # noqa: E402
from pictavo_e2e import Session, wait_until  # noqa: E402

KEYS = {"region": "ctrl+shift+2", "full": "ctrl+shift+4"}
PREVIEW_TITLE = "Pictavo \u2014 workspace"


def rollup_kib(pid):
    """(PSS, RSS, USS) in KiB, or zeros for a process that has gone. USS, the pages no other
    process maps, is what the process alone holds; PSS also shares out the libraries' pages
    among every process on the machine that maps them, other programs included."""
    found = {}
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                fields = line.split()
                if fields and fields[0] in ("Pss:", "Rss:", "Private_Clean:", "Private_Dirty:"):
                    found[fields[0]] = int(fields[1])
    except OSError:
        pass
    return (found.get("Pss:", 0), found.get("Rss:", 0),
            found.get("Private_Clean:", 0) + found.get("Private_Dirty:", 0))


def command_of(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return os.path.basename(f.read().split(b"\0")[0].decode())
    except OSError:
        return "?"


def reading(session, program, label, settle=8.0):
    time.sleep(settle)  # the spare views, idle timers and the web process's own collection settle
    pss, rss, uss = rollup_kib(program.pid)
    webs = [(p, command_of(p)) + rollup_kib(p) for p in child_processes(program.pid, "WebKit")]
    listed = program_segments(program.pid)
    mapped = server_shared_kib(session._helpers[0].pid)
    web_pss = sum(w[2] for w in webs)
    print("%s: program PSS %d MiB (RSS %d, USS %d); WebKit processes PSS %d MiB (RSS %d, USS %d) [%s]; "
          "together PSS %d MiB; segments %s; X server maps %d MiB of SysV memory"
          % (label, pss // 1024, rss // 1024, uss // 1024, web_pss // 1024, sum(w[3] for w in webs) // 1024,
             sum(w[4] for w in webs) // 1024,
             ", ".join("%s %d/%d" % (w[1].replace("WebKit", ""), w[2] // 1024, w[4] // 1024) for w in webs),
             (pss + web_pss) // 1024,
             " ".join("%s:%dMiB/%d" % (s[0], s[1] // 1024, s[2]) for s in listed) or "none", mapped // 1024),
          flush=True)
    return {"program": pss, "web": web_pss}


def capture(session, program, keys, count):
    previews = lambda: sum(1 for r in program.reports()  # noqa: E731
                           if isinstance(r, dict) and r.get("tag") == "preview")
    before = previews()
    # The first press also waits for the shortcuts to be registered.
    wait_until(lambda: previews() > before or session.xdotool("key", keys), 60 if count else 90, interval=3,
               what="capture %d" % (count + 1))
    wait_until(lambda: not session.visible_windows(PREVIEW_TITLE), 20, what="the preview to close")


def soak(args):
    with Session("capture-soak", screen=args.size) as s:
        program = s.start_probe(CAPTURE_LOOP_SCRIPT, env={"PICTAVO_E2E_REAL_PAGES": "1"})
        program.wait_report("ready")
        start = reading(s, program, "after start")
        readings = {}
        for n in range(1, args.captures + 1):
            capture(s, program, KEYS[args.tool], n - 1)
            if n in (10, args.captures):
                readings[n] = reading(s, program, "after %d captures" % n)
        first, last = readings[10], readings[args.captures]
        later = reading(s, program, "%d s after the last window" % args.after, settle=args.after)
        print("ratio %d/10: program %.2f, WebKit processes %.2f; %d s after / start: program %.2f, WebKit %.2f"
              % (args.captures, last["program"] / first["program"], last["web"] / max(first["web"], 1),
                 args.after, later["program"] / start["program"], later["web"] / max(start["web"], 1)))
        print("files in frames/: %d" % len(os.listdir(os.path.join(s.cache_folder, "frames"))))


def idle(args):
    with Session("capture-idle", screen=args.size) as s:
        program = s.start_probe(CAPTURE_LOOP_SCRIPT, "--minimized", env={"PICTAVO_E2E_REAL_PAGES": "1"})
        program.wait_report("ready")
        reading(s, program, "started --minimized", settle=2.0)
        capture(s, program, KEYS[args.tool], 0)
        reading(s, program, "right after a capture", settle=2.0)
        reading(s, program, "%d s after a capture" % args.idle, settle=args.idle - 2.0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--captures", type=int, default=200)
    parser.add_argument("--tool", choices=sorted(KEYS), default="region")
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("--after", type=float, default=60.0)
    parser.add_argument("--idle", type=float, default=0.0)
    args = parser.parse_args()
    os.environ.setdefault("PICTAVO_E2E_PROGRAM", os.path.join(ROOT, "build", "tests", "e2e", "pictavo_e2e"))
    if args.idle:
        idle(args)
    else:
        soak(args)


if __name__ == "__main__":
    main()
