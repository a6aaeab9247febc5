// Shared helper for the page tests: one headless Chromium per test file, a static server on
// 127.0.0.1 for src/ and for test-provided files, and the shell stand-in in every page.
const fsp = require('node:fs/promises');
const http = require('node:http');
const path = require('node:path');
const crypto = require('node:crypto');
const { chromium } = require('playwright-core');

const repoRoot = path.resolve(__dirname, '..', '..');
const srcDir = path.join(repoRoot, 'src');
const screenshotDir = path.join(repoRoot, 'build', 'screenshots');
const installStandin = require('./standin');

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.bmp': 'image/bmp',
  '.webp': 'image/webp',
  '.svg': 'image/svg+xml',
};
// How long any wait for a page event may take before the test fails: generous, because the
// suite shares the machine with the end-to-end tests, and a wait ends as soon as its event comes.
const eventTimeout = 60000;

const typeOf = (name) => contentTypes[path.extname(name).toLowerCase()] || 'application/octet-stream';

const chromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-sync',
];

// Serves src/ at "/" and each page's files under "/__files/<token>/<encoded path>".
function startServer() {
  const sessions = new Map();
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const fileMatch = /^\/__files\/([^/]+)\/(.*)$/.exec(url.pathname);
    if (fileMatch) {
      const session = sessions.get(fileMatch[1]);
      const filePath = decodeURIComponent(fileMatch[2]);
      if (session) session.requests.push({ path: filePath, query: url.search });
      const file = session && session.files.get(filePath);
      if (!file) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      res.writeHead(file.status, { 'Content-Type': file.contentType, 'Cache-Control': 'no-store' });
      res.end(file.body);
      return;
    }
    const name = path.normalize(decodeURIComponent(url.pathname)).replace(/^([/\\])+/, '');
    const root = name.startsWith('__fixtures' + path.sep) ? __dirname : srcDir;
    const full = path.join(root, name.replace(/^__fixtures/, 'fixtures'));
    if (!full.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await fsp.readFile(full);
      res.writeHead(200, { 'Content-Type': typeOf(full), 'Cache-Control': 'no-store' }).end(body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () =>
      resolve({ server, sessions, origin: `http://127.0.0.1:${server.address().port}` }),
    );
  });
}

function normaliseFile(spec) {
  if (Buffer.isBuffer(spec) || spec instanceof Uint8Array || typeof spec === 'string') {
    return { body: Buffer.from(spec), status: 200, contentType: null };
  }
  return { body: Buffer.from(spec.body || ''), status: spec.status || 200, contentType: spec.contentType || null };
}

class PageSession {
  constructor(context, page, token, session, origin) {
    this.context = context;
    this.page = page;
    this.token = token;
    this.session = session;
    this.origin = origin;
    this.pageErrors = [];
    this.consoleErrors = [];
    page.on('pageerror', (error) => this.pageErrors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') this.consoleErrors.push(message.text());
    });
  }

  // Every call the page made so far, oldest first, optionally only those of one command.
  async calls(name) {
    const all = await this.page.evaluate(() => window.__pictavoTest.state.calls);
    return name === undefined ? all : all.filter((call) => call.name === name);
  }

  async clearCalls() {
    await this.page.evaluate(() => {
      window.__pictavoTest.state.calls.length = 0;
    });
  }

  // Waits until `name` has been called at least `count` times and returns those calls. The
  // timeout only bounds a page that never calls; a loaded machine may take long to get there.
  async waitForCall(name, count = 1, timeout = eventTimeout) {
    await this.page.waitForFunction(
      ([n, c]) => window.__pictavoTest.state.calls.filter((call) => call.name === n).length >= c,
      [name, count],
      { timeout },
    );
    return this.calls(name);
  }

  // Replaces the answer of one command for its later calls.
  async setAnswer(name, answer) {
    await this.page.evaluate(([n, a]) => window.__pictavoTest.setAnswer(n, a), [name, answer]);
  }

  // Answers the oldest call of `name` that a `{ hold: true }` entry kept waiting.
  async release(name, answer) {
    const done = await this.page.evaluate(([n, a]) => window.__pictavoTest.release(n, a), [name, answer]);
    if (!done) throw new Error(`no held call of ${name}`);
  }

  // Makes `filePath` (a path as the core would pass it to file_url) answer with these bytes.
  serveFile(filePath, spec) {
    const file = normaliseFile(spec);
    file.contentType = file.contentType || typeOf(filePath);
    this.session.files.set(filePath, file);
  }

  // The requests made for served files: [{ path, query }].
  fileRequests() {
    return this.session.requests.slice();
  }

  async screenshot(name, options = {}) {
    await fsp.mkdir(screenshotDir, { recursive: true });
    const file = path.join(screenshotDir, `${name}.png`);
    await this.page.screenshot({ path: file, ...options });
    return file;
  }

  async close() {
    this.session.files.clear();
    await this.context.close();
  }
}

class PageHarness {
  constructor(browser, server) {
    this.browser = browser;
    this.server = server;
  }

  // Opens one of the five pages in a fresh context. Options:
  //   answers: { command: answer }; answer = { value } | { error } with optional delay (ms),
  //            { hold: true } (answered later by release()), or an array of these used in turn
  //   query: the page's query string without "?", e.g. "mode=variable"
  //   files: { filePath: Buffer | string | { body, status, contentType } } for file_url
  //   viewport: { width, height } (460 x 700 unless given); deviceScaleFactor
  //   waitForCall: a command name to wait for before returning (e.g. the page's first call)
  async open(pageName, options = {}) {
    const token = crypto.randomBytes(8).toString('hex');
    const session = { files: new Map(), requests: [] };
    this.server.sessions.set(token, session);
    const context = await this.browser.newContext({
      viewport: options.viewport || { width: 460, height: 700 },
      deviceScaleFactor: options.deviceScaleFactor || 1,
      colorScheme: 'dark',
    });
    context.setDefaultTimeout(eventTimeout);
    // Nothing but the local server is reachable.
    await context.route(
      (url) => !url.href.startsWith(this.server.origin),
      (route) => route.abort(),
    );
    const config = { answers: options.answers || {}, fileBase: `${this.server.origin}/__files/${token}/` };
    await context.addInitScript({ content: `(${installStandin})(${JSON.stringify(config)});` });
    const page = await context.newPage();
    const pageSession = new PageSession(context, page, token, session, this.server.origin);
    for (const [filePath, spec] of Object.entries(options.files || {})) pageSession.serveFile(filePath, spec);
    const query = options.query ? `?${options.query}` : '';
    await page.goto(`${this.server.origin}/${pageName}${query}`, { waitUntil: 'load' });
    if (options.waitForCall) await pageSession.waitForCall(options.waitForCall);
    return pageSession;
  }

  async close() {
    await this.browser.close();
    await new Promise((resolve) => this.server.server.close(resolve));
  }
}

async function launchPages() {
  const server = await startServer();
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: chromiumArgs,
  });
  return new PageHarness(browser, server);
}

module.exports = { launchPages, repoRoot, screenshotDir };
