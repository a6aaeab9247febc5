"""What a page can reach besides the program: no request to any scheme but the program's own
two ever leaves it, and WebKit's own data and cache lie outside the folder whose files pages may
load."""

import http.server
import json
import os
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import IDENTIFIER, Session, check, main  # noqa: E402

# Settles one way of loading a URL into "loaded" or "refused", within ten seconds.
ATTEMPTS = """
const within = (promise) => Promise.race([promise, new Promise((done) => setTimeout(() => done('pending'), 10000))]);
const element = (tag, attribute, url, extra) => within(new Promise((done) => {
  const node = document.createElement(tag);
  Object.assign(node, extra || {});
  node.onload = () => done('loaded');
  node.onerror = () => done('refused');
  node[attribute] = url;
  document.head.appendChild(node);
}));
const attempts = {
  fetch: (url) => within(fetch(url).then(() => 'loaded', () => 'refused')),
  xhr: (url) => within(new Promise((done) => {
    const request = new XMLHttpRequest();
    request.onload = () => done('loaded');
    request.onerror = () => done('refused');
    request.open('GET', url);
    request.send();
  })),
  image: (url) => element('img', 'src', url),
  script: (url) => element('script', 'src', url),
  style: (url) => element('link', 'href', url, {rel: 'stylesheet'}),
  socket: (url) => within(new Promise((done) => {
    const socket = new WebSocket(url.replace(/^http/, 'ws'));
    socket.onopen = () => done('loaded');
    socket.onerror = () => done('refused');
  })),
};
"""


class Witness(http.server.ThreadingHTTPServer):
    """A local web server that remembers every connection and every request it gets."""

    def __init__(self):
        self.connections = 0
        self.requests = []
        witness = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                witness.requests.append(self.path)
                body = b"/* served */"
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Access-Control-Allow-Origin", "*")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def verify_request(self, request, client_address):
        self.connections += 1
        return True


def foreign_requests_never_leave():
    witness = Witness()
    try:
        base = "http://127.0.0.1:%d/" % witness.server_address[1]
        script = ATTEMPTS + """
const results = {};
for (const [how, attempt] of Object.entries(attempts)) results[how] = await attempt(%s + how);
results.https = await attempts.fetch(%s);
// The program's own schemes and the object URLs made from them still load.
results.own = await attempts.fetch('/ruler');
const blob = URL.createObjectURL(new Blob(['blob text'], {type: 'text/plain'}));
results.blob = await within(fetch(blob).then((r) => r.text(), () => 'refused'));
report('results', results);
""" % (json.dumps(base), json.dumps(base.replace("http:", "https:") + "tls"))
        with Session("foreign-requests") as s:
            program = s.start_probe(script)
            results = program.wait_report("results", timeout=90)
            for how in ("fetch", "xhr", "image", "script", "style", "socket", "https"):
                check(results.get(how) == "refused", "%s to the local server: %r" % (how, results.get(how)))
            check(results.get("own") == "loaded", "the program's own page: %r" % results.get("own"))
            check(results.get("blob") == "blob text", "an object URL: %r" % results.get("blob"))
            check(not witness.requests and witness.connections == 0,
                  "the local server was reached: %d connections, requests %r" % (witness.connections, witness.requests))
    finally:
        witness.shutdown()
        witness.server_close()


def webkit_files_outside_the_file_scope():
    with Session("webkit-folders") as s:
        first = s.start_probe("report('loaded', location.pathname);")
        first.wait_report("loaded")
        first.kill()
        # The cache folder holds only what the program writes there itself.
        leftovers = ([name for name in os.listdir(s.cache_folder) if name != "frames"]
                     if os.path.isdir(s.cache_folder) else [])
        check(not leftovers, "WebKit's files in the cache folder: %r" % leftovers)
        webkit_files = []
        for base in (s.cache_home, os.path.join(s.root, "data")):
            for folder, _, names in os.walk(os.path.join(base, IDENTIFIER + "-webkit")):
                webkit_files += [os.path.join(folder, name) for name in names]
        check(webkit_files, "WebKit wrote nothing to its own folders")

        asked = webkit_files[:40]
        script = "const core = window.__PICTAVO__.core;\nconst answers = [];\n"
        for path in asked:
            script += ("answers.push(await fetch(core.file_url(%s)).then((r) => r.status, (e) => String(e)));\n"
                       % json.dumps(path))
        script += "report('answers', answers);\n"
        second = s.start_probe(script)
        answers = second.wait_report("answers", timeout=60)
        for path, answer in zip(asked, answers):
            check(answer in (403, 404), "%s answered %r" % (path, answer))


if __name__ == "__main__":
    sys.exit(main({
        "foreign_requests_never_leave": foreign_requests_never_leave,
        "webkit_files_outside_the_file_scope": webkit_files_outside_the_file_scope,
    }))
