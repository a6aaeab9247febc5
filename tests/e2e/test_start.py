"""Start-up: the first start, --minimized, the second start, a start after a crash, no display,
and closing the main window through the window manager."""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import START_FAILURE, Session, check, main  # noqa: E402
from sni_host import Watcher  # noqa: E402


def check_main_window(session, window):
    x, y, width, height = session.geometry(window)
    check((width, height) == (460, 700), "main window is %dx%d" % (width, height))
    check((x, y) == ((1920 - 460) // 2, (1080 - 700) // 2), "main window at %d,%d, not centred" % (x, y))
    check(session.undecorated(window), "decorations are on: " + session.prop(window, "_MOTIF_WM_HINTS"))


def first_start():
    with Session("first-start") as s:
        program = s.start()
        window = s.wait_window()
        check_main_window(s, window)
        settings = s.wait_settings()
        check(settings["ruler_thickness"] == 78, "ruler_thickness %r" % settings["ruler_thickness"])
        check(settings["ruler_compacted"] is True and settings["ruler_readout_fit"] is True, "markers not both true")
        check(settings["language"] == "en" and settings["format"] == "png", "not the defaults: %r" % settings)
        time.sleep(1.0)  # let the page paint
        s.screenshot("e2e-first-start")
        check(program.alive(), "the program ended: " + program.stderr())


# --minimized hides to the tray where a tray host shows the icon (test_tray has the start
# without one); these starts have the tests' own watcher and host.
def minimized():
    with Session("minimized") as s:
        Watcher(s)
        program = s.start("--minimized")
        s.wait_settings()  # written by the setup step
        time.sleep(2.0)
        check(not s.visible_windows(), "a window was mapped with --minimized")
        check(program.alive(), "the program ended: " + program.stderr())


def second_start():
    # Also from a runtime folder whose path leaves no room in a socket address for the name.
    for long_runtime in (False, True):
        with Session("second-start") as s:
            if long_runtime:
                s.env["XDG_RUNTIME_DIR"] = os.path.join(s.runtime, "r" * (120 - len(s.runtime)))
                os.makedirs(s.env["XDG_RUNTIME_DIR"], mode=0o700)
            Watcher(s)
            first = s.start("--minimized")
            s.wait_settings()
            time.sleep(1.0)
            check(not s.visible_windows(), "the first copy showed its window")
            # The second copy hands over and leaves; its --minimized changes nothing.
            second = s.start("--minimized")
            check(second.wait(timeout=20) == 0,
                  "second copy exit code %r: %s" % (second.process.returncode, second.stderr()))
            window = s.wait_window(timeout=15)
            check_main_window(s, window)
            check(first.alive(), "the first copy ended: " + first.stderr())
            check(len(s.visible_windows()) == 1, "more than one main window")


def after_crash():
    with Session("after-crash") as s:
        crashed = s.start()
        s.wait_window()
        crashed.kill(signal.SIGKILL)
        s.wait_no_window()
        check(os.path.exists(os.path.join(s.runtime, "app.pictavo.Pictavo.socket")),
              "no stale socket left to test with")
        again = s.start()
        s.wait_window(timeout=30)
        time.sleep(0.5)
        check(again.alive(), "the next start ended: code %r %s" % (again.process.returncode, again.stderr()))


def no_display():
    with Session("no-display") as s:
        env = dict(s.env)
        env.pop("DISPLAY")
        env.pop("WAYLAND_DISPLAY", None)
        result = subprocess.run([os.environ["PICTAVO_PROGRAM"]], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, timeout=30)
        check(result.returncode == 101, "exit code %d" % result.returncode)
        check(result.stderr.startswith(START_FAILURE + ": "), "stderr: %r" % result.stderr)
        check(not os.path.exists(s.settings_path), "setup ran without a display")


def wm_close_hides():
    with Session("wm-close", wm=True) as s:
        program = s.start()
        window = s.wait_window()
        time.sleep(1.0)
        s.xdotool("windowactivate", "--sync", window)
        s.xdotool("key", "--clearmodifiers", "alt+F4")  # openbox: WM_DELETE_WINDOW
        s.wait_no_window(timeout=10)
        time.sleep(1.0)
        check(program.alive(), "closing the main window ended the program")
        s.screenshot("e2e-wm-close-hidden")
        # It comes back on a second start.
        second = s.start()
        check(second.wait(timeout=20) == 0, "second copy exit code %r" % second.process.returncode)
        s.wait_window(timeout=15)


CASES = {
    "first_start": first_start,
    "minimized": minimized,
    "second_start": second_start,
    "after_crash": after_crash,
    "no_display": no_display,
    "wm_close_hides": wm_close_hides,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
