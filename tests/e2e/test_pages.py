"""The page side: command calls through the bridge and its key, the shell's own commands (their
monitors those of a screen split in two), the local-file protocol's scope, the page fallbacks and
the drag regions. Pages come from the fixture set in fixtures/pages."""

import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402
from sni_host import Item, Watcher  # noqa: E402

# Settles a promise into {ok, value} or {ok: false, error} for a report.
SETTLE = """
const settle = (promise) => promise.then((value) => ({ok: true, value: value}),
                                         (error) => ({ok: false, error: error}));
"""


def bridge():
    script = SETTLE + """
const core = window.__PICTAVO__.core;
report('version', await settle(core.call_command('app_version')));
report('settings', await settle(core.call_command('get_settings', {})));
report('unknown', await settle(core.call_command('no_such_command', {})));
report('bad-arg', await settle(core.call_command('set_language', {language: 7})));
// Straight to the channel, without the key, and with a wrong one.
const channel = window.webkit.messageHandlers.pictavo;
// The raw channel resolves with the shell's envelope text.
const raw = (promise) => promise.then((text) => JSON.parse(text), (error) => ({thrown: String(error)}));
report('keyless', await raw(channel.postMessage({kind: 'command', name: 'set_language', args: '{"language":"nl"}'})));
report('wrong-key', await raw(channel.postMessage({key: 'x'.repeat(64), kind: 'command', name: 'set_language',
                                                  args: '{"language":"nl"}'})));
report('object-key', await raw(channel.postMessage({key: {length: 64}, kind: 'command', name: 'set_language',
                                                   args: '{"language":"nl"}'})));
report('after', await settle(core.call_command('get_settings')));
report('exposed', Object.getOwnPropertyNames(window.__PICTAVO__).concat(Object.getOwnPropertyNames(core)));
const shell = window.__PICTAVO__.shell;
report('inner-size', await settle(shell.invoke('window.inner_size')));
report('set-size', await settle(shell.invoke('window.set_size', {width: 10, height: 10})));
report('set-position', await settle(shell.invoke('window.set_position', {x: 0, y: 0})));
report('changed', await settle(core.call_command('set_language', {language: 'nl'})));
"""
    with Session("bridge") as s:
        program = s.start_probe(script)
        version = program.wait_report("version")
        check(version == {"ok": True, "value": "2.0.29"}, "app_version: %r" % version)
        settings = program.wait_report("settings")
        check(settings["ok"] and settings["value"]["ruler_thickness"] == 78, "get_settings: %r" % settings)
        unknown = program.wait_report("unknown")
        check(unknown == {"ok": False, "error": "command no_such_command not found"}, "unknown: %r" % unknown)
        bad = program.wait_report("bad-arg")
        check(not bad["ok"] and "language" in bad["error"], "wrong argument type: %r" % bad)
        for tag in ("keyless", "wrong-key", "object-key"):
            refused = program.wait_report(tag)
            check(refused == {"ok": False, "error": "The call was refused"}, "%s: %r" % (tag, refused))
        check(program.wait_report("wrong-key") == program.wait_report("keyless"), "keys told apart")
        after = program.wait_report("after")
        check(after["value"]["language"] == "en", "a call without the key was handled: %r" % after)
        exposed = program.wait_report("exposed")
        check(sorted(exposed) == ["call_command", "core", "file_url", "shell"], "page objects: %r" % exposed)
        size = program.wait_report("inner-size")
        check(size == {"ok": True, "value": {"width": 460, "height": 700}}, "inner size: %r" % size)
        for tag in ("set-size", "set-position"):
            refused = program.wait_report(tag)
            check(not refused["ok"] and "not allowed" in refused["error"], "%s: %r" % (tag, refused))
        changed = program.wait_report("changed")
        check(changed["ok"] and changed["value"]["language"] == "nl", "set_language: %r" % changed)
        wait_until(lambda: s.settings()["language"] == "nl", 10, what="the keyed call to write the file")


def monitor_commands_see_a_split_screen():
    script = SETTLE + """
const shell = window.__PICTAVO__.shell;
report('monitors', await settle(shell.invoke('window.available_monitors')));
const first = await shell.invoke('window.current_monitor');
report('first', first);
for (let i = 0; i < 1200; i++) {
  const now = await shell.invoke('window.current_monitor');
  if (now.position.x !== first.position.x) { report('moved', now); break; }
  await new Promise((done) => setTimeout(done, 50));
}
"""
    with Session("pages-monitors", wm=True, screen="3840x1080") as s:
        s.split_monitors()
        s.wait_pointer(960, 540)  # the main window opens on the pointer's monitor
        program = s.start_probe(script)
        listed = program.wait_report("monitors")
        check(listed["ok"] and [m["position"]["x"] for m in listed["value"]] == [0, 1920], "monitors: %r" % listed)
        check(program.wait_report("first")["position"]["x"] == 0, "the main window is not on the left monitor")
        s.xdotool("windowmove", s.wait_window("Pictavo"), 2500, 100)
        moved = program.wait_report("moved")
        check((moved["position"], moved["size"]) == ({"x": 1920, "y": 0}, {"width": 1920, "height": 1080}),
              "current monitor after the move: %r" % moved)


def file_url():
    with Session("file-url") as s:
        frames = os.path.join(s.cache_folder, "frames")
        os.makedirs(frames)
        with open(os.path.join(frames, "frame one.txt"), "w") as f:
            f.write("FRAME-OK")
        secret = os.path.join(s.root, "secret.txt")
        with open(secret, "w") as f:
            f.write("SECRET")
        os.symlink(secret, os.path.join(frames, "link.txt"))
        os.symlink(s.root, os.path.join(frames, "up"))
        cache = s.cache_folder
        cases = {
            "frame": "core.file_url(%s)" % json.dumps(frames + "/frame one.txt"),
            "missing": "core.file_url(%s)" % json.dumps(frames + "/none.txt"),
            "settings": "core.file_url(%s)" % json.dumps(s.settings_path),
            "dot-dot": "core.file_url(%s)" % json.dumps(frames + "/../../../secret.txt"),
            "raw-dot-dot": json.dumps("pictavo-file://localhost" + frames + "/%2e%2e/%2e%2e/%2e%2e/secret.txt"),
            "link-out": "core.file_url(%s)" % json.dumps(frames + "/link.txt"),
            "folder-link-out": "core.file_url(%s)" % json.dumps(frames + "/up/secret.txt"),
            "encoded-separator": json.dumps("pictavo-file://localhost" + cache + "/frames%2Fframe%20one.txt"),
            "doubled-separator": json.dumps("pictavo-file://localhost" + cache + "//frames/frame%20one.txt"),
            "other-host": json.dumps("pictavo-file://example.org" + frames + "/frame%20one.txt"),
        }
        script = "const core = window.__PICTAVO__.core;\n"
        for tag, url in cases.items():
            script += ("try { const r = await fetch(%s); report(%s, {status: r.status, text: await r.text()}); }"
                       " catch (e) { report(%s, {error: String(e)}); }\n") % (url, json.dumps(tag), json.dumps(tag))
        program = s.start_probe(script)
        frame = program.wait_report("frame")
        check(frame == {"status": 200, "text": "FRAME-OK"}, "the frame file: %r" % frame)
        check(program.wait_report("missing").get("status") == 404, "missing file not 404")
        for tag in cases:
            if tag in ("frame", "missing"):
                continue
            answer = program.wait_report(tag)
            check(answer.get("status") != 200 and "SECRET" not in answer.get("text", "") and
                  "ruler_thickness" not in answer.get("text", ""), "%s was served: %r" % (tag, answer))


def page_fallbacks():
    script = """
const text = async (path) => { const r = await fetch(path); return {status: r.status, text: await r.text()}; };
report('ruler', await text('/ruler'));
report('ruler-query', await text('/ruler.html?mode=x'));
report('unknown', await text('/no/such/page'));
report('type', (await fetch('/ruler')).headers.get('content-type'));
// Navigation away from the embedded pages is refused.
location.href = 'https://example.org/';
setTimeout(() => report('still-here', location.href), 1500);
"""
    with Session("fallbacks") as s:
        program = s.start_probe(script)
        ruler = program.wait_report("ruler")
        check(ruler["status"] == 200 and "RULER FIXTURE PAGE" in ruler["text"], "/ruler: %r" % ruler)
        check("RULER FIXTURE PAGE" in program.wait_report("ruler-query")["text"], "query not ignored")
        unknown = program.wait_report("unknown")
        check(unknown["status"] == 200 and "FIXTURE MAIN PAGE" in unknown["text"], "unknown path: %r" % unknown)
        check(program.wait_report("type").startswith("text/html"), "content type")
        check(program.wait_report("still-here").startswith("pictavo://localhost/"), "navigated away")


def drag_region():
    with Session("drag", wm=True) as s:
        # Listens after the shell's own handler, so "pressed" comes after the move request.
        program = s.start_probe("document.addEventListener('mousedown', () => report('pressed', true));"
                                "report('loaded', true);")
        window = s.wait_window()
        program.wait_report("loaded")
        x, y, width, height = s.geometry(window)
        # Press on the red drag bar, move, release: the window follows.
        s.wait_pointer(x + 100, y + 20)
        s.xdotool("mousedown", 1)
        program.wait_report("pressed")
        time.sleep(0.3)  # the window manager takes the move request after the shell sends it
        for step in range(1, 11):
            s.xdotool("mousemove", x + 100 + 20 * step, y + 20 + 10 * step)
            time.sleep(0.05)
        s.xdotool("mouseup", 1)

        def near(g):
            return abs(g[0] - (x + 200)) <= 4 and abs(g[1] - (y + 100)) <= 4
        try:
            moved = wait_until(lambda: near(s.geometry(window)) and s.geometry(window), 5, what="the window to move")
        except AssertionError:
            raise AssertionError("moved to %r from %r" % (s.geometry(window), (x, y)))
        s.screenshot("e2e-drag-moved")
        # A double press on the bar maximises, a second one restores.
        s.xdotool("mousemove", moved[0] + 100, moved[1] + 20)
        s.xdotool("click", "--repeat", 2, "--delay", 80, 1)
        wait_until(lambda: s.geometry(window)[2] == 1920, 5, what="maximise")
        s.screenshot("e2e-drag-maximised")
        time.sleep(0.5)
        s.xdotool("mousemove", 300, 20)
        s.xdotool("click", "--repeat", 2, "--delay", 80, 1)
        wait_until(lambda: s.geometry(window)[2] == width, 5, what="restore")


def web_processes(program):
    """The process ids of the program's web processes."""
    return [int(pid) for pid in subprocess.run(["pgrep", "-P", str(program.pid), "-f", "WebKitWebProcess"],
                                               stdout=subprocess.PIPE, text=True).stdout.split()]


def started_at(pid):
    """The process's start time in clock ticks since boot."""
    with open("/proc/%d/stat" % pid) as f:
        return int(f.read().rsplit(")", 1)[1].split()[19])


def launched_web_processes(program):
    """The web processes once every one of them has run for 2 s and no other has come: the
    engine's launcher ends the whole program when a process it is still starting dies."""
    ticks = os.sysconf("SC_CLK_TCK")

    def settled():
        with open("/proc/uptime") as f:
            now = float(f.read().split()[0]) * ticks
        found = web_processes(program)
        try:
            return found if found and all(now - started_at(pid) >= 2 * ticks for pid in found) else None
        except OSError:
            return None
    return wait_until(settled, 30, interval=0.5, what="the web processes to have started")


def dead_web_process():
    """A web process that dies takes its pages with it; the shell loads them again, every time."""
    with Session("web-process") as s:
        program = s.start_probe("report('loaded', [location.pathname,"
                                " await window.__PICTAVO__.core.call_command('app_version', {})]);")
        first = program.wait_report("loaded")
        check(first[0] == "/index.html" and first[1], "the main page's first answer: %r" % first)
        answered = lambda: sum(1 for r in program.reports()  # noqa: E731
                               if isinstance(r, dict) and r.get("tag") == "loaded" and r.get("value") == first)
        for kill in range(1, 6):
            found = launched_web_processes(program)
            for pid in found:
                os.kill(pid, signal.SIGKILL)
            wait_until(lambda: answered() > kill, 60, what="the main page working again after kill %d" % kill)
        check(program.alive(), "the program ended:\n" + program.stderr())
        check(program.stderr().count("the web process of pictavo://localhost/index.html crashed; "
                                     "loading the page again") >= 5, program.stderr())


def hung_web_process():
    """A web process that stops answering: the page asked for next has not loaded by its
    deadline and the process gives no answer, so the shell stops it and every page loads again
    in a new one."""
    with Session("web-process-hung", wm=True) as s:
        watcher = Watcher(s)
        program = s.start_probe("report('loaded', location.pathname);", "--minimized",
                                env={"PICTAVO_E2E_LOAD_DEADLINE": "3"})
        item = Item(s, *watcher.registered())
        program.wait_report("loaded")
        time.sleep(3)  # the view kept for the next window is made 1 s after the first page loads
        loads = lambda page: sum(1 for r in program.reports()  # noqa: E731
                                 if isinstance(r, dict) and r.get("tag") == "loaded" and r.get("value") == page)
        # The main page's process, the first started; the one waiting for a capture stays apart.
        stopped = sorted(web_processes(program), key=started_at)[:1]
        check(stopped, "no web process under the program")
        for pid in stopped:
            os.kill(pid, signal.SIGSTOP)
        try:
            entries = [props.get("label", "") for _, props in item.layout()[1]]
            item.click(entries.index("Pixel Ruler\tCtrl+Shift+R"))
            wait_until(lambda: loads("/ruler.html") >= 1 and loads("/index.html") >= 2, 90,
                       what="the ruler's page and the main page to load in a new web process")
        finally:
            for pid in stopped:
                try:
                    os.kill(pid, signal.SIGCONT)
                except ProcessLookupError:
                    pass
        check(program.alive(), "the program ended:\n" + program.stderr())
        check("pictavo://localhost/ruler.html has not loaded after 3 s; stopping its web process"
              in program.stderr(), program.stderr())
        check(not set(stopped) & set(web_processes(program)), "the stopped web process is still in use")
        check(not program.errors(), "errors: %r" % program.errors())


def slow_web_process():
    """A page that loads slowly in a web process that keeps answering: the process is asked past
    each deadline and kept; once the shell has waited six deadlines it says so, and the page
    still comes when it is served."""
    with Session("web-process-slow") as s:
        program = s.start_probe("report('loaded', location.pathname);",
                                env={"PICTAVO_E2E_LOAD_DEADLINE": "3", "PICTAVO_E2E_SLOW_PAGE": "/index.html 24"})
        first = wait_until(lambda: web_processes(program), 30, what="the program's web process")
        check(program.wait_report("loaded", 90) == "/index.html", "the main page did not load")
        check("pictavo://localhost/index.html has not loaded after 18 s, though its web process answers"
              in program.stderr(), program.stderr())
        for line in ("stopping its web process", "loading the page again", "asking for it again"):
            check(line not in program.stderr(), "a slow page was loaded again:\n" + program.stderr())
        check(set(first) <= set(web_processes(program)), "the first web process is gone")


def pages_painted_on_the_cpu_under_software_gl():
    """Xvfb's GL is Mesa's software renderer: the web processes paint on the CPU, unless the
    user chose otherwise."""
    for chosen, expected in ((None, "1"), ("0", "0")):
        with Session("software-gl") as s:
            env = {} if chosen is None else {"WEBKIT_SKIA_ENABLE_CPU_RENDERING": chosen}
            program = s.start_probe("report('loaded', true);", env=env)
            program.wait_report("loaded")
            found = web_processes(program)
            check(found, "no web process under the program")
            for pid in found:
                with open("/proc/%d/environ" % pid, "rb") as f:
                    variables = dict(entry.split(b"=", 1) for entry in f.read().split(b"\0") if b"=" in entry)
                value = variables.get(b"WEBKIT_SKIA_ENABLE_CPU_RENDERING")
                check(value == expected.encode(), "the web process's choice with %r: %r" % (chosen, value))


CASES = {
    "bridge": bridge,
    "dead_web_process": dead_web_process,
    "hung_web_process": hung_web_process,
    "slow_web_process": slow_web_process,
    "pages_painted_on_the_cpu_under_software_gl": pages_painted_on_the_cpu_under_software_gl,
    "file_url": file_url,
    "monitor_commands_see_a_split_screen": monitor_commands_see_a_split_screen,
    "page_fallbacks": page_fallbacks,
    "drag_region": drag_region,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
