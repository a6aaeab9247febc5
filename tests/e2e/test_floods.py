"""Floods, as an impatient user or a hostile client makes them: fifty presses of a shortcut, a
thousand menu clicks, a menu request naming one entry a million times, ten thousand settings
changes from a page. The program runs one capture at a time, answers every request with a
bounded reply, stays up and stays prompt."""

import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "lib"))
from pictavo_e2e import WAIT_SCALE, Session, check, main, wait_until  # noqa: E402
from sni_host import Item, Watcher  # noqa: E402

REPORT_PAGE = "report('page', location.pathname + location.search);\n"


def threads(program):
    return len(os.listdir("/proc/%d/task" % program.pid))


class OverlayCount:
    """Polls the mapped windows titled "Pictavo" (the main window stays hidden) until stopped
    and keeps the most seen at once."""

    def __init__(self, s):
        self.s = s
        self.most = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._poll, daemon=True)
        self._thread.start()

    def _poll(self):
        while not self._stop.is_set():
            self.most = max(self.most, len(self.s.visible_windows()))
            time.sleep(0.05)

    def stop(self):
        self._stop.set()
        self._thread.join()
        return self.most


def settled_threads(program, level):
    """Waits for the program's threads to come back near the level they had before."""
    wait_until(lambda: threads(program) <= level + 3, 30,
               what="the threads to come back from %d (now %d)" % (level, threads(program)))


def captures_from(s, program, overlays, flood):
    before = threads(program)
    watch = OverlayCount(s)
    flood()
    time.sleep(3)  # every capture the flood started has shown its overlay by now
    most = watch.stop()
    check(program.alive(), "the program ended:\n" + program.stderr())
    check(most <= 1, "%d overlays were on screen at once" % most)
    check(not program.errors(), "errors: %r" % program.errors())
    settled_threads(program, before)
    return sum(1 for r in program.reports() if isinstance(r, dict) and r.get("value", "").startswith(overlays))


def shortcut_presses_run_one_capture_at_a_time():
    with Session("flood-shortcuts") as s:
        Watcher(s)  # a tray host, so the main window stays hidden in the tray
        program = s.start_probe(REPORT_PAGE, "--minimized")
        program.wait_report("page")
        # The shortcuts are registered once a press opens an overlay.
        overlays = lambda: sum(1 for r in program.reports()  # noqa: E731
                               if isinstance(r, dict) and r.get("value", "").startswith("/overlay.html"))
        deadline = time.monotonic() + 60 * WAIT_SCALE
        while not overlays():
            check(time.monotonic() < deadline, "the first overlay never opened:\n" + program.stderr())
            s.xdotool("key", "ctrl+shift+2")
            try:
                wait_until(overlays, 5, what="an overlay")
            except AssertionError:
                pass
        wait_until(lambda: s.visible_windows(), 20, what="the first overlay on screen")
        frames = os.path.join(s.cache_folder, "frames")
        for keys, page in (("ctrl+shift+2", "/overlay.html?mode=region"),
                           ("ctrl+shift+1", "/overlay.html?mode=variable"),
                           ("ctrl+shift+3", "/overlay.html?mode=window"), ("ctrl+shift+4", "/preview.html"),
                           ("ctrl+shift+c", "/overlay.html?mode=color"),
                           ("ctrl+shift+m", "/overlay.html?mode=magnifier")):
            before = os.listdir(frames) if os.path.isdir(frames) else []
            opened = captures_from(s, program, page, lambda: s.xdotool("key", "--delay", "40", *([keys] * 50)))
            check(opened >= 1, "nothing opened for %s" % keys)
            # However many captures the flood ran, the folder holds one file more at most.
            files = os.listdir(frames)
            check(len(files) <= max(len(before) + 1, 2),
                  "after %s the frames folder holds %r (before: %r)" % (keys, files, before))


def menu_clicks_run_one_capture_at_a_time():
    with Session("flood-menu") as s:
        watcher = Watcher(s)
        program = s.start_probe(REPORT_PAGE, "--minimized")
        item = Item(s, *watcher.registered())
        program.wait_report("page")
        entries = item.layout()[1]
        fixed = next(number for number, props in entries if props.get("label", "").startswith("Fixed region"))
        from gi.repository import GLib

        def clicks():
            for _ in range(1000):
                item.bus.call_sync(item.name, item.menu_path, "com.canonical.dbusmenu", "Event",
                                   GLib.Variant("(isvu)", (fixed, "clicked", GLib.Variant("i", 0), 0)), None,
                                   item.Gio.DBusCallFlags.NONE, 10000, None)
        opened = captures_from(s, program, "/overlay.html?mode=region", clicks)
        check(1 <= opened < 100, "%d overlays for a thousand clicks" % opened)


def oversized_menu_requests():
    with Session("flood-menu-requests") as s:
        watcher = Watcher(s)
        program = s.start("--minimized")
        item = Item(s, *watcher.registered())
        entries = item.layout()[1]
        third = entries[2][0]
        from gi.repository import GLib
        # One id a million times: the answer carries it once.
        answer = item.menu("GetGroupProperties", "(aias)", ([third] * 1000000, []), "(a(ia{sv}))")[0]
        check([number for number, _ in answer] == [third], "answered ids: %r" % [n for n, _ in answer][:5])
        # Every property name a hundred thousand times, and a hundred thousand events for one entry.
        names = ["label", "icon-data", "enabled", "visible", "type"] * 20000
        answer = item.menu("GetGroupProperties", "(aias)", ([], names), "(a(ia{sv}))")[0]
        check(len(answer) == len(entries) + 1, "%d entries answered" % len(answer))
        events = [(third, "hovered", GLib.Variant("i", 0), 0)] * 100000
        errors = item.menu("EventGroup", "(a(isvu))", (events,), "(ai)")[0]
        check(errors == [], "refused: %r" % errors[:5])
        check(program.alive(), "the program ended:\n" + program.stderr())
        check(len(item.layout()[1]) == len(entries), "the tray no longer answers")
        check(not program.errors(), "errors: %r" % program.errors())


def settings_burst_stays_prompt():
    script = """
if (location.pathname === '/index.html') {
  const core = window.__PICTAVO__.core;
  const formats = ['png', 'webp', 'bmp'];
  const calls = [];
  for (let i = 0; i < 10000; i++) calls.push(core.call_command('set_format', {format: formats[i % 3]}));
  calls.push(core.call_command('set_format', {format: 'webp'}));
  await Promise.all(calls);
  const ended = performance.now();
  const settings = await core.call_command('get_settings', {});
  report('burst', {next_call_ms: performance.now() - ended, format: settings.format});
}
"""
    with Session("flood-settings") as s:
        program = s.start_probe(script, "--minimized")
        burst = program.wait_report("burst", timeout=120)
        check(burst["format"] == "webp", "the answer after the burst: %r" % burst)
        check(burst["next_call_ms"] < 1000 * WAIT_SCALE, "the next call waited %.0f ms" % burst["next_call_ms"])
        wait_until(lambda: s.settings()["format"] == "webp", 10, what="the last value in the file")
        check(not program.errors(), "errors: %r" % program.errors())


CASES = {
    "shortcut_presses_run_one_capture_at_a_time": shortcut_presses_run_one_capture_at_a_time,
    "menu_clicks_run_one_capture_at_a_time": menu_clicks_run_one_capture_at_a_time,
    "oversized_menu_requests": oversized_menu_requests,
    "settings_burst_stays_prompt": settings_burst_stays_prompt,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
