// The overlay's colour picker and magnifier.
/* global rgbToHsl */ // overlay.js, called inside the page
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { launchPages } = require('./harness');
const { openOverlay, waitForTool, patternColour, hex } = require('./fixtures/overlay-preview/capture-image');

let pages;
before(async () => {
  pages = await launchPages();
});
after(async () => {
  await pages?.close();
});

// Replaces the clipboard with a recorder; `fail` makes every write refuse.
async function recordClipboard(app) {
  await app.page.evaluate(() => {
    window.__clipboard = { texts: [], fail: false };
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: {
        async writeText(text) {
          if (window.__clipboard.fail) throw new Error('denied');
          window.__clipboard.texts.push(text);
        },
      },
    });
  });
  return {
    texts: () => app.page.evaluate(() => window.__clipboard.texts),
    fail: () =>
      app.page.evaluate(() => {
        window.__clipboard.fail = true;
      }),
  };
}

async function tool(options) {
  const app = await openOverlay(pages, options);
  await waitForTool(app);
  return app;
}

const text = (app, selector) => app.page.locator(selector).textContent();
const shown = (app, selector) => app.page.locator(selector).evaluate((el) => !el.hidden);
const style = (app, selector) =>
  app.page.locator(selector).evaluate((el) => [parseFloat(el.style.left), parseFloat(el.style.top)]);

async function toast(app) {
  await app.page.waitForFunction(() => document.getElementById('toast').classList.contains('visible'));
  return app.page.locator('#toast').evaluate((el) => ({ text: el.textContent, error: el.classList.contains('error') }));
}

async function clickPixel(app, x, y) {
  await app.pointTo(x, y);
  await app.page.mouse.down();
  await app.page.mouse.up();
}

test('choosing locks the pixel under the pointer and shows its three texts, at scale 2', async () => {
  const app = await tool({ mode: 'color', scale: 2 });
  try {
    const clipboard = await recordClipboard(app);
    // Neighbouring image pixels here share one page pixel; each must still be told apart.
    const cases = [
      [20, 20, '#FF0000', 'rgb(255, 0, 0)', 'hsl(0, 100%, 50%)'],
      [21, 20, '#808080', 'rgb(128, 128, 128)', 'hsl(0, 0%, 50%)'],
      [22, 20, '#FF0001', 'rgb(255, 0, 1)', 'hsl(360, 100%, 50%)'],
      [23, 20, '#010203', 'rgb(1, 2, 3)', 'hsl(210, 50%, 1%)'],
      [24, 20, '#FFFFFF', 'rgb(255, 255, 255)', 'hsl(0, 0%, 100%)'],
      [25, 20, '#000000', 'rgb(0, 0, 0)', 'hsl(0, 0%, 0%)'],
      [1801, 901, hex(patternColour(1801, 901)), 'rgb(9, 133, 115)', 'hsl(171, 87%, 28%)'],
    ];
    for (const [x, y, hexText, rgb, hsl] of cases) {
      // A click while locked chooses again.
      await clickPixel(app, x, y);
      assert.deepEqual(
        [await text(app, '#result-hex'), await text(app, '#result-rgb'), await text(app, '#result-hsl')],
        [hexText, rgb, hsl],
        `pixel ${x}, ${y}`,
      );
    }
    assert.deepEqual(
      await clipboard.texts(),
      cases.map((c) => c[2]),
    );
    assert.deepEqual(await toast(app), { text: `${cases.at(-1)[2]} copied`, error: false });
    assert.equal(await shown(app, '#color-result'), true);
    assert.equal(await shown(app, '#live-color'), false);
    assert.equal(await app.page.evaluate(() => document.body.classList.contains('locked')), true);
    // Locked: moving does not follow (the card covers the window's centre).
    await app.pointTo(200, 900);
    assert.equal(await text(app, '#live-hex'), hex(patternColour(1801, 901)));

    await app.page.click('#pick-again');
    assert.equal(await shown(app, '#color-result'), false);
    await app.pointTo(200, 900);
    assert.equal(await shown(app, '#live-color'), true);
    assert.equal(await text(app, '#live-hex'), hex(patternColour(200, 900)));
  } finally {
    await app.close();
  }
});

test('the HSL text rounds exact halves up: every colour against an exact model', async () => {
  const app = await tool({ mode: 'color' });
  try {
    const named = await app.page.evaluate(() => [rgbToHsl(0, 13, 40), rgbToHsl(7, 7, 105)]);
    // Hue 220.5 and saturation 87.5 exactly; floating point lands both a hair under the half.
    assert.deepEqual(named, ['hsl(221, 100%, 8%)', 'hsl(240, 88%, 22%)']);
    const result = await app.page.evaluate(() => {
      // HSL's definitions worked on exact fractions of the channels (over 255): a value n / den
      // rounds to q + 1 when its remainder is at least half of den.
      const nearest = (n, den) => {
        const q = (n - (n % den)) / den;
        return 2 * (n - q * den) >= den ? q + 1 : q;
      };
      const model = (r, g, b) => {
        const max = Math.max(r, g, b);
        const min = Math.min(r, g, b);
        const d = max - min;
        const l = nearest(100 * (max + min), 2 * 255);
        if (d === 0) return `hsl(0, 0%, ${l}%)`;
        const s = nearest(100 * d, max + min > 255 ? 2 * 255 - max - min : max + min);
        let sixths; // hue in sixths of a turn, times d
        if (r === max) sixths = g - b + (g < b ? 6 * d : 0);
        else if (g === max) sixths = b - r + 2 * d;
        else sixths = r - g + 4 * d;
        return `hsl(${nearest(60 * sixths, d)}, ${s}%, ${l}%)`;
      };
      const wrong = [];
      let count = 0;
      for (let r = 0; r < 256; r += 1) {
        for (let g = 0; g < 256; g += 1) {
          for (let b = 0; b < 256; b += 1) {
            const text = rgbToHsl(r, g, b);
            const expected = model(r, g, b);
            if (text !== expected) {
              count += 1;
              if (wrong.length < 5) wrong.push(`${r},${g},${b}: ${text}, not ${expected}`);
            }
          }
        }
      }
      return { count, wrong };
    });
    assert.deepEqual(result, { count: 0, wrong: [] });
  } finally {
    await app.close();
  }
});

test('the live values follow the pixel under the pointer at every scale, never past the last one', async () => {
  for (const scale of [1, 1.25, 2]) {
    const app = await tool({ mode: 'color', scale });
    try {
      assert.equal(await shown(app, '#color-ring'), false);
      for (const [x, y] of [
        [0, 0],
        [1001, 333],
        [777, 501],
      ]) {
        await app.pointTo(x, y);
        assert.equal(await text(app, '#live-hex'), hex(patternColour(x, y)), `scale ${scale} pixel ${x}, ${y}`);
        assert.equal(await text(app, '#live-rgb'), `rgb(${patternColour(x, y).join(', ')})`);
      }
      const size = app.page.viewportSize();
      await app.page.mouse.move(size.width - 0.01, size.height - 0.01);
      assert.equal(await text(app, '#live-hex'), hex(patternColour(1919, 1079)), `scale ${scale} last pixel`);
      assert.equal(await shown(app, '#color-ring'), true);
    } finally {
      await app.close();
    }
  }
});

test('the live values sit below the ring, above it near the bottom, 12 pixels from the sides', async () => {
  const app = await tool({ mode: 'color' });
  try {
    const { mouse } = app.page;
    await mouse.move(960, 500);
    const [, belowTop] = await style(app, '#live-color');
    assert.equal(belowTop, 500 + 89);
    const height = await app.page.locator('#live-color').evaluate((el) => el.offsetHeight);
    const width = await app.page.locator('#live-color').evaluate((el) => el.offsetWidth);
    await mouse.move(960, 1000);
    assert.deepEqual(await style(app, '#live-color'), [960 - width / 2, 1000 - 89 - height]);
    await mouse.move(3, 300);
    assert.equal((await style(app, '#live-color'))[0], 12);
    await mouse.move(1917, 300);
    assert.equal((await style(app, '#live-color'))[0], 1920 - width - 12);
    const ring = await style(app, '#color-ring');
    assert.deepEqual(ring, [1917 - 75, 300 - 75]);
  } finally {
    await app.close();
  }
});

test('clipboard toasts are in the page language; a failed write shows the bare HEX or "Copy failed"', async () => {
  const app = await tool({ mode: 'color', payload: { language: 'nl' } });
  try {
    const clipboard = await recordClipboard(app);
    await clickPixel(app, 20, 20);
    assert.deepEqual(await toast(app), { text: '#FF0000 gekopieerd', error: false });
    await app.page.click('[data-copy="rgb"]');
    await app.page.waitForFunction(() => document.getElementById('toast').textContent.startsWith('rgb'));
    assert.deepEqual(await toast(app), { text: 'rgb(255, 0, 0) gekopieerd', error: false });
    assert.deepEqual(await clipboard.texts(), ['#FF0000', 'rgb(255, 0, 0)']);

    await clipboard.fail();
    await clickPixel(app, 21, 20);
    await app.page.waitForFunction(() => document.getElementById('toast').textContent === '#808080');
    assert.deepEqual(await toast(app), { text: '#808080', error: false });
    assert.equal(await text(app, '#result-hex'), '#808080');
    await app.page.click('[data-copy="hsl"]');
    await app.page.waitForFunction(() => document.getElementById('toast').textContent === 'Copy failed');
    assert.deepEqual(await toast(app), { text: 'Copy failed', error: true });
  } finally {
    await app.close();
  }
});

test('clicks on the result card or the tip bar never choose a colour', async () => {
  const app = await tool({ mode: 'color' });
  try {
    const clipboard = await recordClipboard(app);
    await app.page.click('.color-tip strong');
    assert.equal(await shown(app, '#color-result'), false);
    await clickPixel(app, 20, 20);
    for (const selector of ['#result-swatch', '#result-hsl', '.color-values', '.color-tip small']) {
      await app.page.click(selector);
    }
    assert.equal(await text(app, '#result-hex'), '#FF0000');
    assert.deepEqual(
      (await clipboard.texts()).filter((t) => t.startsWith('#')),
      ['#FF0000'],
    );
    await app.page.click('#done-color');
    assert.deepEqual((await app.waitForCall('close_window'))[0].args, { label: 'capture', reopenMain: true });
    await app.waitForCall('reopen_main');
  } finally {
    await app.close();
  }
});

test('the colour picker closes with Escape and with its close button', async () => {
  for (const how of ['Escape', '#cancel-color']) {
    const app = await tool({ mode: 'color' });
    try {
      if (how === 'Escape') await app.page.keyboard.press('Escape');
      else await app.page.click(how);
      await app.waitForCall('reopen_main');
      assert.deepEqual(
        (await app.calls()).map((c) => c.name),
        ['get_capture', 'close_window', 'reopen_main'],
      );
    } finally {
      await app.close();
    }
  }
});

const zoomText = (app) => text(app, '#magnifier-readout strong');

test('magnifier zoom: clicks cycle 4, 8, 12, 16, 2, 4; the wheel stops at 2 and 16', async () => {
  const app = await tool({ mode: 'magnifier' });
  try {
    const { mouse } = app.page;
    // A wheel turn before any move draws the lens where the wheel turned.
    await app.page.evaluate(() =>
      window.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, clientX: 300, clientY: 200, cancelable: true })),
    );
    assert.equal(await zoomText(app), '8×');
    assert.equal(await shown(app, '#lens'), true);
    assert.deepEqual(await style(app, '#lens'), [324, 224]);

    const seen = [];
    for (let i = 0; i < 5; i += 1) {
      await mouse.down();
      await mouse.up();
      seen.push(await zoomText(app));
    }
    assert.deepEqual(seen, ['12×', '16×', '2×', '4×', '8×']);
    for (let i = 0; i < 4; i += 1) await mouse.wheel(0, -100);
    assert.equal(await zoomText(app), '16×');
    for (let i = 0; i < 6; i += 1) await mouse.wheel(0, 100);
    assert.equal(await zoomText(app), '2×');
    // The tip bar is not part of the picture: a press there does not zoom.
    await app.page.click('.color-tip strong');
    assert.equal(await zoomText(app), '2×');
    await app.page.keyboard.press('Escape');
    await app.waitForCall('reopen_main');
  } finally {
    await app.close();
  }
});

test('the magnifier starts at 4x and its lens and readout move to the other side near the edges', async () => {
  const app = await tool({ mode: 'magnifier' });
  try {
    const { mouse } = app.page;
    assert.equal(await shown(app, '#live-color'), false);
    assert.equal(await text(app, '#magnifier-readout span'), 'SCROLL OR CLICK TO ZOOM');
    await mouse.move(100, 100);
    assert.equal(await zoomText(app), '4×');
    assert.deepEqual(await style(app, '#lens'), [124, 124]);
    assert.deepEqual(await style(app, '#magnifier-readout'), [192, 124 + 302]);
    await mouse.move(1700, 900);
    assert.deepEqual(await style(app, '#lens'), [1700 - 318, 900 - 318]);
    assert.deepEqual(await style(app, '#magnifier-readout'), [1382 + 68, 900 - 318 - 44]);
    await mouse.move(1597, 747);
    assert.deepEqual(await style(app, '#lens'), [1621, 771]);
    await mouse.move(1598, 748);
    assert.deepEqual(await style(app, '#lens'), [1280, 430]);
  } finally {
    await app.close();
  }
});

test('the lens shows each image pixel as a z-wide square, and stops at the image edge', async () => {
  for (const scale of [1, 2]) {
    const app = await tool({ mode: 'magnifier', scale });
    try {
      // At 16x the lens shows 18 pixels: the pointer's pixel is the tenth, from 144 page pixels on.
      for (let i = 0; i < 3; i += 1) await app.page.mouse.wheel(0, -100);
      const lensPixel = (px, py) =>
        app.page.evaluate(
          ([x, y]) => {
            const canvas = document.querySelector('#lens canvas');
            const ratio = canvas.width / 288;
            const data = canvas.getContext('2d').getImageData(Math.floor(x * ratio), Math.floor(y * ratio), 1, 1).data;
            return [data[0], data[1], data[2]];
          },
          [px, py],
        );
      await app.pointTo(1001, 333);
      assert.equal(await zoomText(app), '16×');
      assert.deepEqual(await lensPixel(144 + 8, 144 + 8), patternColour(1001, 333), `scale ${scale}`);
      assert.deepEqual(await lensPixel(144 - 8, 144 + 8), patternColour(1000, 333), `scale ${scale}`);
      await app.pointTo(0, 0);
      assert.deepEqual(await lensPixel(8, 8), patternColour(0, 0), `scale ${scale} edge`);
      assert.deepEqual(await lensPixel(144 + 8, 144 + 8), patternColour(9, 9), `scale ${scale} edge`);
    } finally {
      await app.close();
    }
  }
});

test('screenshots of the colour picker and the magnifier in both languages', async () => {
  for (const language of ['en', 'nl']) {
    const picker = await tool({ mode: 'color', scale: 1.25, payload: { language } });
    try {
      await recordClipboard(picker);
      await picker.pointTo(700, 420);
      await picker.screenshot(`overlay-color-${language}`);
      await clickPixel(picker, 1001, 333);
      await toast(picker);
      await picker.screenshot(`overlay-color-chosen-${language}`);
    } finally {
      await picker.close();
    }
    const magnifier = await tool({ mode: 'magnifier', scale: 1.25, payload: { language } });
    try {
      await magnifier.pointTo(700, 420);
      await magnifier.page.mouse.down();
      await magnifier.page.mouse.up();
      await magnifier.screenshot(`overlay-magnifier-${language}`);
    } finally {
      await magnifier.close();
    }
  }
});
