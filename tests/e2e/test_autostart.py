"""The autostart entry: the main page's switch writes an XDG autostart entry whose Exec line runs
this very program with --minimized, from a folder whose name needs every kind of quoting, and
removes it when turned off; a start brings the entry in line with the setting."""

import json
import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import IDENTIFIER, Program, Session, check, main, wait_until  # noqa: E402

# A space, both quotes, a dollar, a backtick and a backslash. (A "%" takes another way: see
# percent_in_the_program_path.)
AWKWARD_FOLDER = "my apps 'q' \"dq\" $HOME `id` back\\slash"


def entry_path(s):
    return os.path.join(s.config_home, "autostart", IDENTIFIER + ".desktop")


def desktop_exec_argv(text):
    """The command of an entry, read as the desktop entry format says: the key file's string
    escapes first, then field codes (only %% may appear), then quoting."""
    group, value = None, None
    for line in text.splitlines():
        if line.startswith("["):
            group = line.strip()
        elif group == "[Desktop Entry]" and line.startswith("Exec="):
            value = line[len("Exec="):]
    check(value is not None, "no Exec line in:\n" + text)
    unescaped, i = "", 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            unescaped += {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(value[i + 1], "\\" + value[i + 1])
            i += 2
        else:
            unescaped += value[i]
            i += 1
    argv, current, started, quoted, i = [], "", False, False, 0
    while i < len(unescaped):
        c = unescaped[i]
        if c == "%":
            check(unescaped[i + 1:i + 2] == "%", "a field code in %r" % unescaped)
            current, started, i = current + "%", True, i + 2
            continue
        if quoted:
            if c == "\\" and unescaped[i + 1:i + 2] in ('"', "`", "$", "\\"):
                current, i = current + unescaped[i + 1], i + 2
                continue
            check(c not in "`$" and c != "\\", "unescaped %r inside quotes in %r" % (c, unescaped))
            if c == '"':
                quoted = False
            else:
                current += c
        elif c == " ":
            if started:
                argv.append(current)
            current, started = "", False
        elif c == '"':
            quoted, started = True, True
        else:
            check(c not in "\t\n'\\><~|&;$*?#()`", "reserved %r outside quotes in %r" % (c, unescaped))
            current, started = current + c, True
        i += 1
    check(not quoted, "an unterminated quote in %r" % unescaped)
    if started:
        argv.append(current)
    return argv


def read_entry(s):
    with open(entry_path(s), encoding="utf-8") as f:
        return f.read()


def check_entry_runs(s, program):
    text = read_entry(s)
    check("Type=Application\n" in text and "Name=Pictavo\n" in text, "entry:\n" + text)
    argv = desktop_exec_argv(text)
    check(argv == [program, "--minimized"], "Exec gives %r" % argv)


def awkward_copy(s, folder_name=AWKWARD_FOLDER):
    """The test build, placed in a folder whose name needs quoting."""
    folder = os.path.join(s.root, folder_name)
    os.makedirs(folder)
    target = os.path.join(folder, "pictavo e2e")
    try:
        os.link(os.environ["PICTAVO_E2E_PROGRAM"], target)
    except OSError:
        shutil.copy2(os.environ["PICTAVO_E2E_PROGRAM"], target)
    return target


def processes_running(path, args):
    """Pids whose command line is exactly the program path and args."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv = [a.decode("utf-8", "replace") for a in f.read().split(b"\0")[:-1]]
        except OSError:
            continue
        if argv == [path] + list(args):
            found.append(int(pid))
    return found


def switch_writes_and_removes_the_entry():
    with Session("autostart-switch") as s:
        frames = os.path.join(s.cache_folder, "frames")
        os.makedirs(frames)
        script = """
const core = window.__PICTAVO__.core;
const pause = () => new Promise((done) => setTimeout(done, 100));
const step = async (n) => {
  for (;;) {
    try { if ((await fetch(core.file_url(%s + '/step-' + n))).status === 200) return; } catch (e) {}
    await pause();
  }
};
const stored = async (on) => { while ((await core.call_command('get_settings')).autostart !== on) await pause(); };
if (location.pathname === '/index.html') {
  const box = document.querySelector('#autostart');
  while (!box.checked) await pause();  // the page has the settings
  await step(1);
  box.click();
  await stored(false);
  report('off', box.checked);
  await step(2);
  box.click();
  await stored(true);
  report('on', box.checked);
}
""" % json.dumps(frames)
        script_path = os.path.join(s.root, "autostart-script.js")
        with open(script_path, "w", encoding="utf-8") as f:
            f.write("(async () => {\nconst report = (tag, value) => window.webkit.messageHandlers.pictavoTest"
                    ".postMessage(JSON.stringify({tag: tag, value: value}));\n" + script + "\n})();\n")
        program_path = awkward_copy(s)
        program = Program(s, program_path, [], {"PICTAVO_TEST_SCRIPT": script_path, "PICTAVO_E2E_REAL_PAGES": "1"})

        # The first start writes the entry (the setting is on by default).
        wait_until(lambda: os.path.exists(entry_path(s)), 60, what="the entry of the first start")
        check_entry_runs(s, program_path)

        open(os.path.join(frames, "step-1"), "w").close()
        check(program.wait_report("off", 60) is False, "the switch did not turn off")
        if os.path.exists(entry_path(s)):
            check(False, "the entry is still there:\n" + read_entry(s))
        check(s.settings()["autostart"] is False, "setting not stored")

        open(os.path.join(frames, "step-2"), "w").close()
        check(program.wait_report("on", 60) is True, "the switch did not turn on")
        check_entry_runs(s, program_path)
        check(os.listdir(os.path.dirname(entry_path(s))) == [IDENTIFIER + ".desktop"], "left-overs beside the entry")

        # A desktop that starts the entry starts this program with the switch.
        program.kill()
        # The started program keeps what gio hands it: a file, not a pipe to wait on.
        log = os.path.join(s.root, "gio-launch.txt")
        with open(log, "wb") as out:
            launched = subprocess.run(["gio", "launch", entry_path(s)], env=s.env, stdout=out, stderr=out, timeout=60)
        with open(log, encoding="utf-8", errors="replace") as f:
            check(launched.returncode == 0, "gio launch: " + f.read())
        pids = wait_until(lambda: processes_running(program_path, ["--minimized"]), 30, what="the started program")
        for pid in pids:
            os.kill(pid, signal.SIGKILL)


def a_start_brings_the_entry_in_line():
    with Session("autostart-start") as s:
        program = s.start("--minimized")
        wait_until(lambda: os.path.exists(entry_path(s)), 60, what="the entry of the first start")
        program.kill()
        os.remove(entry_path(s))

        program = s.start("--minimized")
        wait_until(lambda: os.path.exists(entry_path(s)), 60, what="the removed entry to come back")
        check_entry_runs(s, os.path.realpath(os.environ["PICTAVO_PROGRAM"]))
        program.kill()

        # With the setting off, a start removes an entry left behind.
        settings = s.settings()
        settings["autostart"] = False
        with open(s.settings_path, "w", encoding="utf-8") as f:
            json.dump(settings, f, indent=2)
        program = s.start("--minimized")
        wait_until(lambda: not os.path.exists(entry_path(s)), 60, what="the entry to go")
        check(program.alive(), program.stderr())


def percent_in_the_program_path():
    # GLib refuses an entry whose program it cannot find; a desktop then never starts it.
    with Session("autostart-percent") as s:
        program_path = awkward_copy(s, "100% mine %f %u")
        program = s.start(program=program_path)
        wait_until(lambda: os.path.exists(entry_path(s)), 60, what="the entry of the first start")
        program.kill()
        from gi.repository import Gio
        try:
            info = Gio.DesktopAppInfo.new_from_filename(entry_path(s))
        except TypeError:
            info = None
        check(info is not None, "GLib refuses the entry:\n" + read_entry(s))
        log = os.path.join(s.root, "gio-launch.txt")
        with open(log, "wb") as out:
            launched = subprocess.run(["gio", "launch", entry_path(s)], env=s.env, stdout=out, stderr=out, timeout=60)
        with open(log, encoding="utf-8", errors="replace") as f:
            check(launched.returncode == 0, "gio launch: " + f.read())
        pids = wait_until(lambda: processes_running(program_path, ["--minimized"]), 30, what="the started program")
        for pid in pids:
            os.kill(pid, signal.SIGKILL)


CASES = {
    "switch_writes_and_removes_the_entry": switch_writes_and_removes_the_entry,
    "a_start_brings_the_entry_in_line": a_start_brings_the_entry_in_line,
    "percent_in_the_program_path": percent_in_the_program_path,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
