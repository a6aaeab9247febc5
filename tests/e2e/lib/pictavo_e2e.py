"""End-to-end harness: a private X server, optionally openbox, a session bus, fresh HOME and XDG
folders, and the built program, with helpers to find its windows, read its files and take
screenshots. See tests/e2e/README.md."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

IDENTIFIER = "app.pictavo.Pictavo"
START_FAILURE = "Pictavo kon niet worden gestart"


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# Every wait ends as soon as its event comes; its timeout only bounds a hang. The machines that
# run the suite are shared and often loaded, so each bound is stretched by this factor.
WAIT_SCALE = float(os.environ.get("PICTAVO_E2E_WAIT_SCALE", "4"))


def wait_until(predicate, timeout=20.0, interval=0.1, what="condition"):
    """Polls until predicate() is truthy and returns its value; fails after timeout seconds
    (stretched by WAIT_SCALE). `what` may be a function, asked for the text only on failure."""
    deadline = time.monotonic() + timeout * WAIT_SCALE
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + (what() if callable(what) else what))
        time.sleep(interval)


RECOVERED_WEB_PROCESS = re.compile(
    r"^Pictavo: (the web process of \S+ (crashed|was stopped); loading the page again( in \d+ s)?"
    r"|\S+ has not loaded after \d+ s(; stopping its web process| and is not loading; asking for it again))$")


class Program:
    """One started copy of the program; its standard output and error go to files."""

    def __init__(self, session, path, args, extra_env):
        self.session = session
        index = len(session.programs)
        self.stdout_path = os.path.join(session.root, "stdout-%d.txt" % index)
        self.stderr_path = os.path.join(session.root, "stderr-%d.txt" % index)
        env = dict(session.env)
        env.update(extra_env or {})
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen([path] + list(args), env=env, stdout=out, stderr=err,
                                            cwd=session.home, start_new_session=True)
        session.programs.append(self)

    @property
    def pid(self):
        return self.process.pid

    def alive(self):
        return self.process.poll() is None

    def wait(self, timeout=30):
        return self.process.wait(timeout=timeout)

    def stdout(self):
        with open(self.stdout_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def errors(self):
        """The program's own error lines, less the web process deaths it recovered from: under
        Xvfb, GL is Mesa's software renderer, which now and then crashes in its own code, and a
        page whose load never finishes gets its web process stopped; the shell then loads the
        pages again. Those are written to the test's output instead."""
        errors = []
        for line in self.stderr().splitlines():
            if not line.startswith("Pictavo:"):
                continue
            if RECOVERED_WEB_PROCESS.match(line):
                print("note: " + line, flush=True)
            else:
                errors.append(line)
        return errors

    def reports(self):
        """The lines a test page wrote through the report channel, parsed as JSON."""
        found = []
        for line in self.stdout().splitlines():
            if line.startswith("E2E "):
                try:
                    found.append(json.loads(line[4:]))
                except ValueError:
                    found.append(line[4:])
        return found

    def wait_report(self, tag, timeout=60):
        """The value of the first report {"tag": tag, "value": ...}. The default wait holds a
        page load past its deadline (20 s), the wait for its web process to answer (5 s) and the
        load again in a new web process."""
        def find():
            for report in self.reports():
                if isinstance(report, dict) and report.get("tag") == tag:
                    return [report.get("value")]
            check(self.alive(), "the program ended before reporting %s:\n%s" % (tag, self.stderr()))
            return None
        return wait_until(find, timeout, what="report " + tag)[0]

    def kill(self, sig=signal.SIGKILL):
        if self.alive():
            try:
                os.killpg(self.process.pid, sig)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass


class Session:
    """Use as a context manager: `with Session("name", wm=True) as s: ...`; `screen` is the size
    of Xvfb's screen 0 ("WIDTHxHEIGHT")."""

    def __init__(self, name, wm=False, screen="1920x1080", compositor=False):
        self.name = name
        self.wm = wm
        self.screen = screen
        self.compositor = compositor
        self.programs = []
        self._helpers = []

    # --- set-up and tear-down -------------------------------------------------------------

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="pictavo-e2e-%s-" % self.name)
        self.home = os.path.join(self.root, "home")
        self.config_home = os.path.join(self.root, "config")
        self.cache_home = os.path.join(self.root, "cache")
        self.runtime = os.path.join(self.root, "runtime")
        for folder in (self.home, self.config_home, self.cache_home, self.runtime):
            os.makedirs(folder, mode=0o700)
        self.display = self._start_xvfb()
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_CACHE_HOME": self.cache_home,
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "XDG_RUNTIME_DIR": self.runtime,
            "DISPLAY": self.display,
            "LANG": "C.UTF-8",
            "NO_AT_BRIDGE": "1",
            "LIBGL_ALWAYS_SOFTWARE": "1",
        }
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus()
        if self.wm:
            self._start_openbox()
        if self.compositor:
            self._start_compositor()
        return self

    def __exit__(self, kind, value, tb):
        for program in self.programs:
            program.kill()
        for helper in reversed(self._helpers):
            if helper.poll() is None:
                helper.terminate()
                try:
                    helper.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    helper.kill()
        if kind is None:
            shutil.rmtree(self.root, ignore_errors=True)
        else:
            sys.stderr.write("kept %s for inspection\n" % self.root)
        return False

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen + "x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        self._helpers.append(xvfb)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise Failure("Xvfb did not start")
            number += chunk
        os.close(read_end)
        return ":" + number.decode().strip()

    def _start_bus(self):
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
             "--address=unix:dir=" + self.runtime],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        self._helpers.append(bus)
        address = bus.stdout.readline().decode().strip()
        check(address, "the session bus did not start")
        return address

    def _start_openbox(self):
        openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        self._helpers.append(openbox)
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]),
                   what="openbox")

    def _start_compositor(self):
        compositor = subprocess.Popen(["xcompmgr"], env=self.env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
        self._helpers.append(compositor)
        # It names the window that owns the compositing selection once it has taken the screen.
        wait_until(lambda: compositor.poll() is not None or '"xcompmgr"' in self.x(["xwininfo", "-root", "-tree"]),
                   what="xcompmgr")
        check(compositor.poll() is None, "xcompmgr ended at start")

    # --- the program ----------------------------------------------------------------------

    def start(self, *args, program=None, env=None):
        """Starts the program (PICTAVO_PROGRAM, or `program`) with these arguments."""
        return Program(self, program or os.environ["PICTAVO_PROGRAM"], args, env)

    def start_probe(self, script, *args, env=None):
        """Starts the test build with a page script (JS text) that runs in every page after it
        loads. The script may call report(tag, value) to write a report line."""
        prelude = ("const report = (tag, value) => window.webkit.messageHandlers.pictavoTest"
                   ".postMessage(JSON.stringify({tag: tag, value: value}));\n")
        path = os.path.join(self.root, "page-script-%d.js" % len(self.programs))
        with open(path, "w", encoding="utf-8") as f:
            f.write("(async () => {\n" + prelude + script + "\n})().catch((e) => "
                    "window.webkit.messageHandlers.pictavoTest"
                    ".postMessage(JSON.stringify({tag: 'script-error', value: String(e)})));\n")
        extra = {"PICTAVO_TEST_SCRIPT": path}
        extra.update(env or {})
        return Program(self, os.environ["PICTAVO_E2E_PROGRAM"], args, extra)

    @property
    def config_folder(self):
        return os.path.join(self.config_home, IDENTIFIER)

    @property
    def cache_folder(self):
        return os.path.join(self.cache_home, IDENTIFIER)

    @property
    def settings_path(self):
        return os.path.join(self.config_folder, "settings.json")

    def settings(self):
        with open(self.settings_path, encoding="utf-8") as f:
            return json.load(f)

    def wait_settings(self, timeout=20):
        return wait_until(lambda: os.path.exists(self.settings_path) and self.settings(), timeout, what="settings.json")

    # --- X helpers ------------------------------------------------------------------------

    def x(self, command, check_result=False):
        result = subprocess.run(command, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if check_result and result.returncode != 0:
            raise Failure("%s failed" % " ".join(command))
        return result.stdout

    def visible_windows(self, title="Pictavo"):
        """Ids of mapped windows with exactly this title."""
        out = self.x(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title])
        return [int(line) for line in out.split()]

    def wait_window(self, title="Pictavo", timeout=30):
        return wait_until(lambda: (self.visible_windows(title) or [None])[0], timeout, what="window " + title)

    def wait_no_window(self, title="Pictavo", timeout=10):
        wait_until(lambda: not self.visible_windows(title), timeout, what="window %s to go" % title)

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        values = {}
        for line in self.x(["xwininfo", "-id", str(window)]).splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def test_window(self, title, geometry, background, foreground="#ffffff"):
        """An xmessage window with known title, place and colours, mapped and painted; started
        again when it has not shown up (on a busy machine one now and then never maps)."""
        log = os.path.join(self.root, "xmessage-%s.txt" % title.replace(" ", "-"))
        rgb = bytes.fromhex(background.lstrip("#"))
        for _ in range(3):
            with open(log, "ab") as err:
                window = subprocess.Popen(["xmessage", "-geometry", geometry, "-bg", background, "-fg", foreground,
                                           "-title", title, title], env=self.env, stdout=subprocess.DEVNULL,
                                          stderr=err, start_new_session=True)
            self._helpers.append(window)
            try:
                found = self.wait_window(title, timeout=10)
            except AssertionError:
                window.kill()
                continue
            self.wait_painted(found, rgb)
            return found
        with open(log, encoding="utf-8", errors="replace") as f:
            check(False, "the window %s never showed: %s" % (title, f.read()))

    def pixel(self, x, y):
        """The (r, g, b) of one screen pixel, or None when it cannot be read."""
        out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                             env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        return tuple(out[:3]) if len(out) >= 3 else None

    def wait_painted(self, window, rgb, timeout=20):
        """Waits until the window's top-left inside corner shows this colour on the screen:
        mapped is not yet painted."""
        def painted():
            x, y, _, _ = self.geometry(window)
            return self.pixel(x + 2, y + 2) == tuple(rgb)
        wait_until(painted, timeout, interval=0.1, what="window %d to be painted" % window)

    def split_monitors(self):
        """Splits a 3840x1080 screen into two RandR monitors side by side, as `xrandr
        --setmonitor` splits an ultrawide: the left half takes over Xvfb's one output, the right
        half is declared without one (toolkits that list monitors by output leave it out)."""
        self.x(["xrandr", "--setmonitor", "left", "1920/508x1080/286+0+0", "screen"], check_result=True)
        self.x(["xrandr", "--setmonitor", "right", "1920/508x1080/286+1920+0", "none"], check_result=True)
        listed = self.x(["xrandr", "--listmonitors"])
        check(listed.startswith("Monitors: 2"), "the screen was not split: " + listed)

    def wait_pointer(self, x, y, timeout=10):
        """Moves the pointer and waits until the server reports it there."""
        self.xdotool("mousemove", x, y)
        wait_until(lambda: "x:%d y:%d " % (x, y) in self.xdotool("getmouselocation"), timeout,
                   what="the pointer at %d,%d" % (x, y))

    def prop(self, window, name):
        return self.x(["xprop", "-id", str(window), name]).strip()

    def undecorated(self, window):
        """Whether the window's Motif hints ask for no decorations (flag 0x2 with decorations 0),
        whatever else they say (a window that cannot be maximised also sets its functions)."""
        hints = self.prop(window, "_MOTIF_WM_HINTS").partition("=")[2]
        fields = [int(v.strip(), 16) for v in hints.split(",") if v.strip()]
        return len(fields) >= 3 and fields[0] & 0x2 != 0 and fields[2] == 0

    def xdotool(self, *args):
        return self.x(["xdotool"] + [str(a) for a in args])

    def screenshot(self, name):
        folder = os.environ.get("PICTAVO_SCREENSHOTS", os.path.join(self.root, "screenshots"))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name + ".png")
        self.x(["import", "-window", "root", path])
        return path


def main(cases):
    """Runs the case named on the command line; --list prints the names."""
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print("\n".join(cases))
        return 0
    if len(sys.argv) != 2 or sys.argv[1] not in cases:
        sys.stderr.write("usage: %s --list | <case>\n" % sys.argv[0])
        return 2
    try:
        cases[sys.argv[1]]()
    except Exception:
        traceback.print_exc()
        return 1
    print("passed")
    return 0
