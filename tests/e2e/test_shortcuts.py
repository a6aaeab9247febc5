"""The global shortcuts on the real X server: each default starts its tool, also with NumLock,
CapsLock and a ScrollLock put on a modifier (also after the start) on; holding one down starts one capture; a shortcut
changed with the main page's recorder works at once and the old one no longer does; the recorder
takes the keys pressed (Ctrl+Shift+1 is not Ctrl+Shift+!); a combination another client holds
first leaves the others working. Every page reports its address when it loads, so an overlay
tells its tool through its mode."""

import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402
from x_keys import CONTROL, LOCK, MOD2, MOD3, SHIFT, XKeys  # noqa: E402

REPORT_PAGE = "report('page', location.pathname + location.search);\n"
PREVIEW = "/preview.html"


def overlay(tool):
    return "/overlay.html?mode=" + tool


def loads(program, page):
    return sum(1 for r in program.reports()
               if isinstance(r, dict) and r.get("tag") == "page" and r.get("value") == page)


def wait_loads(program, page, count, timeout=30):
    def reached():
        check(program.alive(), "Pictavo ended:\n" + program.stderr())
        return loads(program, page) >= count
    wait_until(reached, timeout, what="%d loads of %s" % (count, page))


def press_and_wait(s, program, keys, page, timeout=30):
    """Presses the keys and waits for one more load of the page they should open."""
    before = loads(program, page)
    s.xdotool("key", keys)
    wait_loads(program, page, before + 1, timeout)


def press_until(s, program, keys, page, timeout=60):
    """Presses the keys until they open the page, for a grab that is made a little later. A
    press that comes too early reaches the window under the pointer instead."""
    deadline = time.monotonic() + timeout
    while True:
        before = loads(program, page)
        s.xdotool("key", keys)
        try:
            wait_loads(program, page, before + 1, 5)
            return
        except AssertionError:
            check(time.monotonic() < deadline, "%s never opened %s:\n%s" % (keys, page, program.stderr()))


def warm_up(s, program):
    """Waits until the shortcuts are registered: the last of the seven (the magnifier) opens its
    overlay."""
    wait_loads(program, "/index.html", 1, 60)
    press_until(s, program, "ctrl+shift+m", overlay("magnifier"))


def no_more_loads(program, page, count, after):
    """The page stays at `count` loads while a later shortcut's page (`after`, already waited
    for) shows and a little longer: presses are handled in order."""
    deadline = time.monotonic() + 2.0
    while time.monotonic() < deadline:
        check(loads(program, page) == count, "%s opened again (%d loads)" % (page, loads(program, page)))
        time.sleep(0.1)
    check(after(), "the later page is gone")


def each_default_starts_its_tool():
    with Session("shortcuts-defaults") as s:
        program = s.start_probe(REPORT_PAGE)
        warm_up(s, program)
        for keys, page in [("ctrl+shift+1", overlay("variable")), ("ctrl+shift+2", overlay("region")),
                           ("ctrl+shift+3", overlay("window")), ("ctrl+shift+4", PREVIEW),
                           ("ctrl+shift+c", overlay("color")), ("ctrl+shift+m", overlay("magnifier")),
                           ("ctrl+shift+1", overlay("variable"))]:
            press_and_wait(s, program, keys, page)
        press_and_wait(s, program, "ctrl+shift+r", "/ruler.html")
        check(program.alive(), "Pictavo ended:\n" + program.stderr())


def fires_with_numlock_and_capslock_on():
    with Session("shortcuts-locks") as s:
        program = s.start_probe(REPORT_PAGE)
        warm_up(s, program)
        keys = XKeys(s.display)
        s.xdotool("key", "Num_Lock")
        wait_until(lambda: keys.modifier_state() & MOD2, 5, what="NumLock on")
        press_and_wait(s, program, "ctrl+shift+2", overlay("region"))
        s.xdotool("key", "Caps_Lock")
        wait_until(lambda: keys.modifier_state() & LOCK, 5, what="CapsLock on")
        press_and_wait(s, program, "ctrl+shift+4", PREVIEW)
        s.xdotool("key", "Num_Lock")
        wait_until(lambda: not keys.modifier_state() & MOD2, 5, what="NumLock off")
        press_and_wait(s, program, "ctrl+shift+3", overlay("window"))
        keys.close()


def put_scroll_lock_on_mod3(s):
    # Xvfb's own map leaves Scroll Lock off every modifier; many desktops put it on one.
    s.x(["xmodmap", "-e", "add mod3 = Scroll_Lock"], check_result=True)
    modifiers = s.x(["xmodmap", "-pm"])
    check(any(line.startswith("mod3") and "Scroll_Lock" in line for line in modifiers.splitlines()), modifiers)


def fires_with_scroll_lock_on():
    with Session("shortcuts-scroll-lock") as s:
        put_scroll_lock_on_mod3(s)
        program = s.start_probe(REPORT_PAGE)
        warm_up(s, program)
        keys = XKeys(s.display)
        s.xdotool("key", "Scroll_Lock")
        wait_until(lambda: keys.modifier_state() & MOD3, 5, what="ScrollLock on")
        press_and_wait(s, program, "ctrl+shift+2", overlay("region"))
        s.xdotool("key", "Num_Lock")
        wait_until(lambda: keys.modifier_state() & MOD2, 5, what="NumLock on")
        press_and_wait(s, program, "ctrl+shift+3", overlay("window"))
        keys.close()


def follows_a_lock_key_put_on_a_modifier_later():
    with Session("shortcuts-scroll-lock-later") as s:
        program = s.start_probe(REPORT_PAGE)
        warm_up(s, program)
        put_scroll_lock_on_mod3(s)
        keys = XKeys(s.display)
        s.xdotool("key", "Scroll_Lock")
        wait_until(lambda: keys.modifier_state() & MOD3, 5, what="ScrollLock on")
        keys.close()
        # The program hears of the new map on its own time.
        press_until(s, program, "ctrl+shift+2", overlay("region"), timeout=20)


def holding_down_starts_one_capture():
    with Session("shortcuts-hold") as s:
        # This server repeats a held key: a client of our own sees the repeats of a hold as long
        # as the one below.
        grabber = Grabber(s, "9", CONTROL | SHIFT)
        check(grabber.first == "grabbed", "the helper could not grab Ctrl+Shift+9: " + grabber.first)
        s.xdotool("keydown", "ctrl+shift+9")
        time.sleep(1.5)
        s.xdotool("keyup", "ctrl+shift+9")
        wait_until(lambda: grabber.presses() >= 3, 10, what="the server to repeat the held key")

        program = s.start_probe(REPORT_PAGE)
        warm_up(s, program)
        s.xdotool("keydown", "ctrl+shift+4")
        time.sleep(1.5)  # several repeat intervals
        s.xdotool("keyup", "ctrl+shift+4")
        wait_loads(program, PREVIEW, 1)
        press_and_wait(s, program, "ctrl+shift+2", overlay("region"))
        no_more_loads(program, PREVIEW, 1, lambda: program.alive())


class Grabber:
    """A client of the tests' own holding one grab; its lines go to a file."""

    def __init__(self, s, keysym, modifiers):
        self.path = os.path.join(s.root, "grabber-%s-%d.txt" % (keysym, modifiers))
        with open(self.path, "w") as out:
            process = subprocess.Popen([sys.executable, os.path.join(HERE, "lib", "x_keys.py"), keysym, str(modifiers)],
                                       env=s.env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        s._helpers.append(process)
        self.first = wait_until(lambda: self.lines() and self.lines()[0], 30, what="the grabber")

    def lines(self):
        with open(self.path) as f:
            return [line.strip() for line in f if line.strip()]

    def presses(self):
        return sum(1 for line in self.lines() if line.startswith("press"))


def changed_with_the_recorder():
    script = REPORT_PAGE + """
if (location.pathname === '/index.html') {
  const pause = () => new Promise((done) => setTimeout(done, 50));
  // The list is drawn once the page has the settings.
  let button;
  while (!(button = document.querySelector('[data-record-action="region"]')) || button.textContent !== 'Ctrl+Shift+1')
    await pause();
  document.querySelector('#shortcuts-open').click();
  button.click();
  report('recording', button.textContent);
  // The list is drawn anew with the answer.
  const entry = () => document.querySelector('[data-record-action="region"]');
  while (!entry() || entry().textContent !== 'Ctrl+Alt+7') await pause();
  report('recorded', entry().textContent);
}
"""
    with Session("shortcuts-recorder", wm=True) as s:
        program = s.start_probe(script, env={"PICTAVO_E2E_REAL_PAGES": "1"})
        program.wait_report("recording", 60)
        window = s.wait_window()
        # The recorder listens on the main window: give it the keyboard, then the new keys.
        s.xdotool("windowactivate", "--sync", window)
        s.xdotool("key", "ctrl+alt+7")
        check(program.wait_report("recorded") == "Ctrl+Alt+7", "the recorder did not save the shortcut")
        check(s.settings()["shortcuts"]["region"] == "Ctrl+Alt+7", "settings: %r" % s.settings()["shortcuts"])
        press_and_wait(s, program, "ctrl+alt+7", overlay("variable"))
        # The old combination is free again; the next shortcut shows it did nothing.
        s.xdotool("key", "ctrl+shift+1")
        press_and_wait(s, program, "ctrl+shift+4", PREVIEW)
        no_more_loads(program, overlay("variable"), 1, lambda: program.alive())


def recorder_takes_the_keys_pressed():
    script = REPORT_PAGE + """
if (location.pathname === '/index.html') {
  const pause = () => new Promise((done) => setTimeout(done, 50));
  const entry = (action) => document.querySelector(`[data-record-action="${action}"]`);
  while (!entry('region') || entry('region').textContent !== 'Ctrl+Alt+9') await pause();
  document.querySelector('#shortcuts-open').click();
  for (const [action, expected] of [['region', 'Ctrl+Shift+1'], ['magnifier', 'Alt+Shift+Win+K']]) {
    entry(action).click();
    report('recording-' + action, entry(action).textContent);
    // The list is drawn anew with the answer.
    while (!entry(action) || entry(action).textContent !== expected) await pause();
    report('recorded-' + action, entry(action).textContent);
  }
}
"""
    with Session("shortcuts-recorder-keys", wm=True) as s:
        # The default Ctrl+Shift+1 moved away, so that the recorder can give it back.
        os.makedirs(s.config_folder)
        with open(s.settings_path, "w", encoding="utf-8") as f:
            json.dump({"shortcuts": {"region": "Ctrl+Alt+9"}}, f)
        program = s.start_probe(script, env={"PICTAVO_E2E_REAL_PAGES": "1"})
        program.wait_report("recording-region", 60)
        s.xdotool("windowactivate", "--sync", s.wait_window())
        s.xdotool("key", "ctrl+shift+1")
        program.wait_report("recorded-region")
        program.wait_report("recording-magnifier")
        s.xdotool("key", "shift+alt+super+k")
        program.wait_report("recorded-magnifier")
        shortcuts = s.settings()["shortcuts"]
        check(shortcuts["region"] == "Ctrl+Shift+1" and shortcuts["magnifier"] == "Alt+Shift+Win+K",
              "settings: %r" % shortcuts)
        press_and_wait(s, program, "ctrl+shift+1", overlay("variable"))
        press_and_wait(s, program, "super+alt+shift+k", overlay("magnifier"))
        check(program.alive(), "Pictavo ended:\n" + program.stderr())


def held_by_another_client():
    with Session("shortcuts-taken") as s:
        grabber = Grabber(s, "2", CONTROL | SHIFT)
        check(grabber.first == "grabbed", "the helper could not grab Ctrl+Shift+2 first: " + grabber.first)
        program = s.start_probe(REPORT_PAGE)
        warm_up(s, program)
        press_and_wait(s, program, "ctrl+shift+1", overlay("variable"))
        s.xdotool("key", "ctrl+shift+2")
        wait_until(lambda: grabber.presses() == 1, 10, what="the press to reach the helper that holds it")
        press_and_wait(s, program, "ctrl+shift+3", overlay("window"))
        check(loads(program, overlay("region")) == 0, "Pictavo took Ctrl+Shift+2 as well")
        check(program.alive(), "Pictavo ended:\n" + program.stderr())
        check("X Error" not in program.stderr() and "BadAccess" not in program.stderr(), program.stderr())


CASES = {
    "each_default_starts_its_tool": each_default_starts_its_tool,
    "fires_with_numlock_and_capslock_on": fires_with_numlock_and_capslock_on,
    "fires_with_scroll_lock_on": fires_with_scroll_lock_on,
    "follows_a_lock_key_put_on_a_modifier_later": follows_a_lock_key_put_on_a_modifier_later,
    "holding_down_starts_one_capture": holding_down_starts_one_capture,
    "changed_with_the_recorder": changed_with_the_recorder,
    "recorder_takes_the_keys_pressed": recorder_takes_the_keys_pressed,
    "held_by_another_client": held_by_another_client,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
