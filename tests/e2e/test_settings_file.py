"""The settings file as a user may leave it: a read-only file is read and never replaced, and a
change on the main page is refused with the system's text. Root may write any file whatever its
mode, so when the tests run as root the program runs as an ordinary user."""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import IDENTIFIER, Program, Session, check, main, wait_until  # noqa: E402

ORDINARY_ID = 65534  # "nobody"


class OrdinaryUserSession(Session):
    """A session whose folders, session bus and program belong to an ordinary user."""

    def __enter__(self):
        super().__enter__()
        if os.geteuid() != 0:
            return self
        for folder, _, files in os.walk(self.root):
            os.lchown(folder, ORDINARY_ID, ORDINARY_ID)
            for name in files:
                os.lchown(os.path.join(folder, name), ORDINARY_ID, ORDINARY_ID)
        # The root-owned bus refuses other users: a bus of the user's own.
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
             "--address=unix:dir=" + self.runtime],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True,
            user=ORDINARY_ID, group=ORDINARY_ID, extra_groups=[])
        self._helpers.append(bus)
        address = bus.stdout.readline().decode().strip()
        check(address, "the user's session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        return self

    def start_probe(self, script, *args, env=None):
        if os.geteuid() != 0:
            return super().start_probe(script, *args, env=env)
        # As the base class does, with the program started through setpriv as the user.
        prelude = ("const report = (tag, value) => window.webkit.messageHandlers.pictavoTest"
                   ".postMessage(JSON.stringify({tag: tag, value: value}));\n")
        path = os.path.join(self.root, "page-script-%d.js" % len(self.programs))
        with open(path, "w", encoding="utf-8") as f:
            f.write("(async () => {\n" + prelude + script + "\n})();\n")
        extra = {"PICTAVO_TEST_SCRIPT": path}
        extra.update(env or {})
        setpriv = ["--reuid=%d" % ORDINARY_ID, "--regid=%d" % ORDINARY_ID, "--clear-groups",
                   os.environ["PICTAVO_E2E_PROGRAM"]]
        return Program(self, "/usr/bin/setpriv", setpriv + list(args), extra)


# On the real main page: once the settings are shown, press BMP and report the toast.
PRESS_BMP = """
if (!document.querySelector('[data-format]')) return;
const until = async (test) => { while (!test()) await new Promise((done) => setTimeout(done, 50)); };
await until(() => document.querySelector('[data-format="png"]').classList.contains('active'));
report('shown', true);
document.querySelector('[data-format="bmp"]').click();
const toast = document.querySelector('#toast');
await until(() => toast.classList.contains('visible') && toast.textContent !== '');
report('toast', {text: toast.textContent, error: toast.classList.contains('error'),
                 active: document.querySelector('.format-control .active').dataset.format});
const live = await window.__PICTAVO__.core.call_command('get_settings', {});
report('live', live.format);
"""


def read_only_refusal():
    with OrdinaryUserSession("read-only-settings") as s:
        os.makedirs(s.config_folder)
        saved = {"language": "en", "format": "png", "ruler_thickness": 90,
                 "ruler_compacted": True, "ruler_readout_fit": True}
        with open(s.settings_path, "w", encoding="utf-8") as f:
            json.dump(saved, f)
        if os.geteuid() == 0:
            os.lchown(s.config_folder, ORDINARY_ID, ORDINARY_ID)
            os.lchown(s.settings_path, ORDINARY_ID, ORDINARY_ID)
        os.chmod(s.settings_path, 0o444)
        with open(s.settings_path, "rb") as f:
            before = f.read()
        before_stat = os.stat(s.settings_path)

        program = s.start_probe(PRESS_BMP, env={"PICTAVO_E2E_REAL_PAGES": "1"})
        program.wait_report("shown")
        toast = program.wait_report("toast")
        check(toast == {"text": "Permission denied (os error 13)", "error": True, "active": "png"},
              "the refusal toast: %r" % toast)
        check(program.wait_report("live") == "bmp", "the new format is not kept in memory")
        with open(s.settings_path, "rb") as f:
            check(f.read() == before, "the read-only file changed")
        after_stat = os.stat(s.settings_path)
        check((after_stat.st_ino, after_stat.st_mode & 0o7777) == (before_stat.st_ino, 0o444),
              "the read-only file was replaced")
        check(sorted(os.listdir(s.config_folder)) == ["settings.json"],
              "files beside it: %r" % os.listdir(s.config_folder))


def relative_folders_ignored():
    """Folder variables that are not absolute are ignored, as if unset: nothing lands under the
    working folder, everything under the home folder's defaults."""
    with Session("relative-folders") as s:
        program = s.start(env={"XDG_CONFIG_HOME": "rel-config", "XDG_CACHE_HOME": "rel-cache",
                               "XDG_DATA_HOME": "rel-data"})
        settings = os.path.join(s.home, ".config", IDENTIFIER, "settings.json")
        wait_until(lambda: os.path.exists(settings), 20, what=settings)
        s.wait_window()
        frames = os.path.join(s.home, ".cache", IDENTIFIER, "frames")

        def captured():
            if os.path.isdir(frames) and os.listdir(frames):
                return True
            s.xdotool("key", "ctrl+shift+4")  # the full-screen tool writes its preview there
            return False
        wait_until(captured, 30, interval=2, what="a preview file in " + frames)
        check(program.alive(), "the program ended: " + program.stderr())
        check(sorted(name for name in os.listdir(s.home) if name.startswith("rel-")) == [],
              "folders under the working folder: %r" % os.listdir(s.home))


CASES = {
    "read_only_refusal": read_only_refusal,
    "relative_folders_ignored": relative_folders_ignored,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
