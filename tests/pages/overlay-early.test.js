// The overlay as it starts: input that comes before its tool or its pixels are there.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { launchPages } = require('./harness');
const { openOverlay, patternColour, hex } = require('./fixtures/overlay-preview/capture-image');

let pages;
before(async () => {
  pages = await launchPages();
});
after(async () => {
  await pages?.close();
});

// An overlay whose get_capture is held, over the window's backdrop as the shell shows it.
async function heldOverBackdrop(mode) {
  const app = await openOverlay(pages, { mode, answers: { get_capture: { hold: true } } });
  await app.page.evaluate(() => document.documentElement.setAttribute('data-backdrop', ''));
  app.answerCapture = () =>
    app.page.evaluate((info) => window.__pictavoTest.release('get_capture', { value: info }), app.info);
  return app;
}

test('over the backdrop, presses made before the capture came are the selection’s first', async () => {
  const fixed = await heldOverBackdrop('region');
  try {
    await fixed.page.mouse.click(...fixed.at(100, 200));
    assert.equal(await fixed.answerCapture(), true);
    await fixed.page.waitForFunction(() => !document.getElementById('region-ui').hidden);
    await fixed.page.keyboard.press('Enter');
    const calls = await fixed.waitForCall('complete_region', 1);
    assert.deepEqual(calls.at(-1).args.rect, { x: 100, y: 200, width: 16, height: 16 });
  } finally {
    await fixed.close();
  }
  const variable = await heldOverBackdrop('variable');
  try {
    await variable.page.mouse.click(...variable.at(300, 250));
    assert.equal(await variable.answerCapture(), true);
    await variable.page.waitForFunction(() => !document.getElementById('variable-anchor').hidden);
    await variable.page.mouse.click(...variable.at(700, 650));
    const calls = await variable.waitForCall('complete_region', 1);
    assert.deepEqual(calls.at(-1).args.rect, { x: 300, y: 250, width: 400, height: 400 });
  } finally {
    await variable.close();
  }
});

test('over the backdrop the tool starts before its pixels, and a colour picked meanwhile is the one pressed', async () => {
  const app = await heldOverBackdrop('color');
  try {
    let open;
    const gate = new Promise((done) => {
      open = done;
    });
    await app.context.route(
      (url) => url.pathname.includes('/__files/'),
      async (route) => {
        await gate;
        await route.fallback();
      },
    );
    assert.equal(await app.answerCapture(), true);
    await app.page.waitForFunction(() => !document.getElementById('color-ui').hidden);
    assert.equal(await app.page.evaluate(() => document.getElementById('loading') !== null), true);
    await app.page.mouse.click(...app.at(1801, 901));
    assert.equal(await app.page.evaluate(() => document.getElementById('color-result').hidden), true);
    open();
    await app.page.waitForFunction(() => !document.getElementById('color-result').hidden);
    assert.equal(
      await app.page.evaluate(() => document.getElementById('result-hex').textContent),
      hex(patternColour(1801, 901)),
    );
    assert.deepEqual(app.pageErrors, []);
  } finally {
    await app.close();
  }
});
