// The shell stand-in itself: page tests rely on it answering and recording exactly as described.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { launchPages } = require('./harness');

let pages;
before(async () => {
  pages = await launchPages();
});
after(async () => {
  await pages?.close();
});

const call = (app, name, args) =>
  app.page.evaluate(
    ([n, a]) =>
      window.__PICTAVO__.core.call_command(n, a).then(
        (value) => ({ value }),
        (error) => ({ error }),
      ),
    [name, args],
  );

test('the stand-in answers from its table and records each call', async () => {
  const app = await pages.open('__fixtures/blank.html', {
    answers: {
      app_version: { value: '2.1.0' },
      set_format: { error: 'Settings are locked' },
      set_language: [{ error: 'first' }, { value: { language: 'nl' } }],
      close_window: { value: null, delay: 150 },
    },
  });
  try {
    assert.deepEqual(await call(app, 'app_version'), { value: '2.1.0' });
    assert.deepEqual(await call(app, 'set_format', { format: 'png' }), { error: 'Settings are locked' });
    assert.deepEqual(await call(app, 'set_language', { language: 'nl' }), { error: 'first' });
    assert.deepEqual(await call(app, 'set_language', { language: 'nl' }), { value: { language: 'nl' } });
    assert.deepEqual(await call(app, 'set_language', { language: 'nl' }), { value: { language: 'nl' } });
    assert.deepEqual(await call(app, 'start_tool', { mode: 'full' }), { error: 'command start_tool not found' });
    const started = Date.now();
    assert.deepEqual(await call(app, 'close_window', { label: 'main' }), { value: null });
    assert.ok(Date.now() - started >= 140, 'the delayed answer came early');

    const calls = await app.calls();
    assert.deepEqual(
      calls.map((c) => c.name),
      ['app_version', 'set_format', 'set_language', 'set_language', 'set_language', 'start_tool', 'close_window'],
    );
    assert.deepEqual(calls[0].args, {});
    assert.deepEqual((await app.calls('start_tool'))[0].args, { mode: 'full' });
  } finally {
    await app.close();
  }
});

test('a held call waits until the test releases it', async () => {
  const app = await pages.open('__fixtures/blank.html', { answers: { save_preview: { hold: true } } });
  try {
    await app.page.evaluate(() => {
      window.result = 'pending';
      window.__PICTAVO__.core.call_command('save_preview', { format: 'png', saveAs: false }).then(
        (v) => {
          window.result = v;
        },
        (e) => {
          window.result = 'refused: ' + e;
        },
      );
    });
    await app.waitForCall('save_preview');
    assert.equal(await app.page.evaluate(() => window.result), 'pending');
    await app.release('save_preview', { value: '/tmp/a.png' });
    await app.page.waitForFunction(() => window.result !== 'pending');
    assert.equal(await app.page.evaluate(() => window.result), '/tmp/a.png');
    await assert.rejects(app.release('save_preview', { value: 'x' }), /no held call/);
  } finally {
    await app.close();
  }
});

test('file_url serves the test-provided bytes and 404s the rest', async () => {
  const app = await pages.open('__fixtures/blank.html', {
    files: { '/cache/frames/capture-1.bmp': Buffer.from('BMdata'), '/cache/gone.png': { status: 500 } },
  });
  try {
    const fetched = await app.page.evaluate(async () => {
      const core = window.__PICTAVO__.core;
      const ok = await fetch(core.file_url('/cache/frames/capture-1.bmp') + '?v=1');
      const failed = await fetch(core.file_url('/cache/gone.png'));
      const missing = await fetch(core.file_url('/elsewhere.png'));
      return {
        text: await ok.text(),
        type: ok.headers.get('content-type'),
        failed: failed.status,
        missing: missing.status,
      };
    });
    assert.deepEqual(fetched, { text: 'BMdata', type: 'image/bmp', failed: 500, missing: 404 });
    assert.deepEqual(app.fileRequests()[0], { path: '/cache/frames/capture-1.bmp', query: '?v=1' });
  } finally {
    await app.close();
  }
});
