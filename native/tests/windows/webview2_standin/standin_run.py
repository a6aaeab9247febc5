#!/usr/bin/env python3
"""Runs the real pictavo.exe under Wine with the stand-in WebView2Loader.dll beside it, as a
first start, and checks what the stand-in saw: every page and each of its files served, the
page calls answered, the refusals held, and every controller closed when the tray's Quit ends
the program.

Usage: standin_run.py --program EXE --loader DLL --scenario FILE --work DIR --pages SRC
                      --version-file VERSION -- EMULATOR...
"""
import argparse
import hashlib
import html.parser
import json
import os
import pathlib
import shutil
import subprocess
import sys

RUNTIME_KEY = r"HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
AUTOSTART_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
IDENTIFIER = "app.pictavo.Pictavo"
PAGE_ORIGIN = "https://pictavo.localhost"
FILE_BASE = "https://pictavo-file.localhost/"
REFUSED = "The call was refused"
PAGES = ("index.html", "ruler.html", "preview.html")
FAULTS = ("wrong_thread", "after_close", "scenario_error", "step_failed", "no_reply", "tray_quit_failed",
          "page_failed")
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".css": "text/css; charset=utf-8"}


class Files(html.parser.HTMLParser):
    """The scripts and stylesheets a page's document asks for."""

    def __init__(self):
        super().__init__()
        self.names = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "script" and attrs.get("src"):
            self.names.append(attrs["src"])
        elif tag == "link" and attrs.get("rel") == "stylesheet" and attrs.get("href"):
            self.names.append(attrs["href"])


class Wine:
    def __init__(self, emulator):
        self.emulator = emulator

    def run(self, *args, check=True):
        done = subprocess.run(self.emulator + list(args), capture_output=True, text=True, timeout=120)
        if check and done.returncode != 0:
            raise RuntimeError(f"{args}: exit {done.returncode}\n{done.stdout}{done.stderr}")
        return done.stdout.strip()

    def unix_path(self, windows_path):
        return pathlib.Path(self.run("winepath", "-u", windows_path))

    def folder(self, variable):
        return self.run("cmd", "/c", f"echo %{variable}%")


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class Run:
    """The log of one run, read as the checks ask for it."""

    def __init__(self, lines):
        self.events = [json.loads(line) for line in lines if line.strip()]

    def of(self, kind, **fields):
        return [e for e in self.events if e["event"] == kind and all(e.get(k) == v for k, v in fields.items())]

    def view_of(self, page):
        loaded = self.of("page_loaded", page=page)
        return loaded[0]["view"] if loaded else None

    def answers(self, view):
        """(name, reply) for each call the view sent, in order."""
        replies = {e["id"]: e for e in self.of("reply", view=view)}
        return [(m["name"], m, replies.get(m["id"])) for m in self.of("message", view=view)]

    def request(self, view, uri):
        found = self.of("request", view=view, uri=uri)
        return found[-1] if found else None


class Checks:
    def __init__(self):
        self.failures = []
        self.passed = 0

    def expect(self, condition, text):
        if condition:
            self.passed += 1
        else:
            self.failures.append(text)
        return condition


def headers_of(request):
    return {name: value for name, value in request.get("headers", [])}


def check_pages(run, checks, pages_dir):
    environments = run.of("environment")
    checks.expect(len(environments) == 1, f"one environment expected, saw {len(environments)}")
    if environments:
        checks.expect(environments[0]["user_data_folder"].endswith("\\" + IDENTIFIER + "-webview2"),
                      f"browser data folder: {environments[0]['user_data_folder']}")
    for page in PAGES:
        view = run.view_of(page)
        if not checks.expect(view is not None, f"{page} was never loaded"):
            continue
        events = [e for e in run.events if e.get("view") == view]
        kinds = [e["event"] for e in events]
        checks.expect("document_script" in kinds and "navigate" in kinds
                      and kinds.index("document_script") < kinds.index("navigate"),
                      f"{page}: the page script is not in place before the view navigates: {kinds[:12]}")
        settings = {e["name"]: e["value"] for e in run.of("setting", view=view)}
        checks.expect(settings == {"IsStatusBarEnabled": False, "AreDevToolsEnabled": False,
                                   "AreDefaultContextMenusEnabled": False, "IsZoomControlEnabled": False},
                      f"{page}: view settings {settings}")
        created = run.of("document_created", view=view)
        checks.expect(created and created[-1]["key_length"] > 0 and created[-1]["file_base"] == FILE_BASE,
                      f"{page}: the document-created script gave no key or file address: {created}")
        starts = run.of("navigation_starting", view=view, uri=f"{PAGE_ORIGIN}/{page}")
        checks.expect(starts and not starts[0]["cancelled"], f"{page}: its own navigation was cancelled")

        parser = Files()
        parser.feed((pages_dir / page).read_text(encoding="utf-8"))
        checks.expect(len(parser.names) >= 2, f"{page}: the source names no scripts or stylesheets")
        for name in [page] + parser.names:
            request = run.request(view, f"{PAGE_ORIGIN}/{name}")
            if not checks.expect(request is not None and request.get("answered"),
                                 f"{page}: {name} was not answered: {request}"):
                continue
            source = (pages_dir / name).read_bytes()
            headers = headers_of(request)
            checks.expect(request["status"] == 200 and request["body_size"] == len(source)
                          and request["body_sha256"] == hashlib.sha256(source).hexdigest(),
                          f"{page}: {name} came back as {request['status']} with {request['body_size']} bytes, "
                          f"not the {len(source)} bytes of the source file")
            checks.expect(headers.get("Content-Type") == TYPES[pathlib.Path(name).suffix]
                          and headers.get("Cache-Control") == "no-store",
                          f"{page}: {name} headers {headers}")


def check_calls(run, checks, version, wine):
    main = run.view_of("index.html")
    calls = run.answers(main) if main is not None else []
    by_order = [(name, message.get("source"), message.get("own_key"), reply) for name, message, reply in calls]
    for name, source, own_key, reply in by_order:
        checks.expect(reply is not None, f"index.html: {name} from {source} got no reply")
    answered = [(n, s, k, r) for n, s, k, r in by_order if r is not None]

    def envelope(i):
        return answered[i][3].get("envelope", {}) if i < len(answered) else {}

    names = [n for n, _, _, _ in answered]
    checks.expect(names == ["app_version", "get_settings", "set_language", "set_language", "get_settings",
                            "show_ruler", "start_tool"], f"index.html: calls answered {names}")
    checks.expect(envelope(0) == {"ok": True, "json": json.dumps(version)},
                  f"app_version answered {envelope(0)}, not {version!r}")
    first = answered[1][3].get("value") if len(answered) > 1 else None
    checks.expect(isinstance(first, dict) and "language" in first, f"get_settings answered {envelope(1)}")
    checks.expect(len(answered) > 2 and answered[2][1].startswith("https://elsewhere.example/")
                  and envelope(2) == {"ok": False, "error": REFUSED},
                  f"a call from another origin was answered {envelope(2)}")
    checks.expect(len(answered) > 3 and answered[3][2] is False and envelope(3) == {"ok": False, "error": REFUSED},
                  f"a call with another key was answered {envelope(3)}")
    second = answered[4][3].get("value") if len(answered) > 4 else None
    checks.expect(isinstance(first, dict) and isinstance(second, dict)
                  and second.get("language") == first.get("language") != "nl",
                  f"a refused call changed the settings: {first} then {second}")
    checks.expect(envelope(5) == {"ok": True, "json": "null"}, f"show_ruler answered {envelope(5)}")
    checks.expect(envelope(6) == {"ok": True, "json": "null"}, f"start_tool answered {envelope(6)}")

    away = run.of("navigation_starting", view=main, uri="https://elsewhere.example/")
    checks.expect(away and away[0]["cancelled"], f"a navigation to another origin was not cancelled: {away}")
    windows = run.of("new_window", view=main)
    checks.expect(windows and all(w["handled"] for w in windows), f"a new window was not refused: {windows}")
    refused_files = [e for e in run.of("request", view=main) if e["uri"].startswith(FILE_BASE)]
    checks.expect(len(refused_files) == 2 and all(e.get("status") == 403 for e in refused_files),
                  f"files outside the cache folder: {[(e['uri'], e.get('status')) for e in refused_files]}")

    ruler = run.view_of("ruler.html")
    ruler_calls = run.answers(ruler) if ruler is not None else []
    checks.expect([(n, (r or {}).get("envelope", {}).get("ok")) for n, _, r in ruler_calls] == [("get_settings", True)],
                  f"ruler.html: {ruler_calls}")

    preview = run.view_of("preview.html")
    preview_calls = run.answers(preview) if preview is not None else []
    info = preview_calls[0][2].get("value") if preview_calls and preview_calls[0][2] else None
    if not checks.expect(isinstance(info, dict) and isinstance(info.get("imagePath"), str),
                         f"preview.html: get_preview answered {preview_calls}"):
        return
    files = [e for e in run.of("request", view=preview) if e["uri"].startswith(FILE_BASE)]
    image = files[0] if files else {}
    # The file itself goes once no preview window can load it (at the latest when the program
    # ends): the PNG served must be the preview's, by its header's size.
    head = image.get("body_head", "")
    size = (int(head[32:40], 16), int(head[40:48], 16)) if len(head) >= 48 else None
    checks.expect(image.get("status") == 200 and headers_of(image).get("Content-Type") == "image/png"
                  and head.startswith("89504e470d0a1a0a") and size == (info.get("width"), info.get("height")),
                  f"the preview image came back as {image}, a PNG of {size}; the preview is "
                  f"{info.get('width')}x{info.get('height')}")
    checks.expect(len(files) == 2 and files[1].get("status") == 404,
                  f"a missing file inside the cache folder: {files[1:] if files else files}")


def check_shutdown(run, checks, code):
    checks.expect(code == 0, f"the program ended with exit code {code}")
    clicked = run.of("tray_entry_clicked")
    checks.expect(clicked and clicked[-1]["label"] == "Quit", f"the tray's Quit was never clicked: {clicked}")
    views = {e["view"] for e in run.of("controller")}
    closed = {e["view"] for e in run.of("close")}
    checks.expect(views and views == closed, f"controllers {sorted(views)}, closed {sorted(closed)}")
    for kind in FAULTS:
        checks.expect(not run.of(kind), f"{kind}: {run.of(kind)}")
    released = {e["view"] for e in run.of("controller_released")}
    checks.expect(views == released, f"controllers {sorted(views)}, let go of {sorted(released)}")
    # The view fills the window's client area below the sizing strip a framed window keeps at
    # its top; the main window's page gets its configured inner size at 96 dpi.
    main = run.view_of("index.html")
    bounds = run.of("bounds", view=main)
    for b in bounds:
        (left, top, right, bottom), (width, height) = b["rect"], b["parent_client"]
        checks.expect(left == 0 and top >= 0 and right == width and bottom == height,
                      f"index.html: the view does not follow its window: {b}")
    first = bounds[0]["rect"] if bounds else None
    checks.expect(first and (first[2] - first[0], first[3] - first[1]) == (460, 700),
                  f"index.html: first bounds {bounds[:1]}")


def main():
    parser = argparse.ArgumentParser()
    for name in ("program", "loader", "scenario", "work", "pages", "version-file"):
        parser.add_argument("--" + name, required=True, type=pathlib.Path)
    parser.add_argument("emulator", nargs="+")
    args = parser.parse_args()
    wine = Wine(args.emulator)
    version = args.version_file.read_text().strip()

    shutil.rmtree(args.work, ignore_errors=True)
    args.work.mkdir(parents=True)
    program = args.work / "pictavo.exe"
    shutil.copy2(args.program, program)
    shutil.copy2(args.loader, args.work / "WebView2Loader.dll")
    log = args.work / "standin.log"

    # A first start: no settings, no frames, no browser data of an earlier run.
    for variable in ("APPDATA", "LOCALAPPDATA"):
        base = wine.unix_path(wine.folder(variable))
        for name in (IDENTIFIER, IDENTIFIER + "-webview2"):
            shutil.rmtree(base / name, ignore_errors=True)

    env = dict(os.environ, PICTAVO_WEBVIEW2_STANDIN_SCENARIO=windows_path(args.scenario),
               PICTAVO_WEBVIEW2_STANDIN_LOG=windows_path(log))
    wine.run("reg", "add", RUNTIME_KEY, "/v", "pv", "/t", "REG_SZ", "/d", "120.0.2210.91", "/f")
    try:
        try:
            done = subprocess.run(wine.emulator + [str(program)], env=env, cwd=args.work, capture_output=True,
                                  text=True, timeout=120)
            code, output = done.returncode, done.stdout + done.stderr
        except subprocess.TimeoutExpired as stopped:
            code, output = "none (stopped after 120 s)", f"{stopped.stdout or ''}{stopped.stderr or ''}"
    finally:
        wine.run("reg", "delete", RUNTIME_KEY, "/v", "pv", "/f", check=False)
        wine.run("reg", "delete", AUTOSTART_KEY, "/v", "Pictavo", "/f", check=False)

    run = Run(log.read_text(encoding="utf-8").splitlines() if log.exists() else [])
    checks = Checks()
    check_pages(run, checks, args.pages)
    check_calls(run, checks, version, wine)
    check_shutdown(run, checks, code)
    for failure in checks.failures:
        print("FAILED:", failure)
    print(f"{checks.passed} passed, {len(checks.failures)} failed")
    if checks.failures:
        print(f"program output:\n{output}\nstand-in log: {log}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
