// The preview page: loading, zoom, saving, copying and leaving.
/* global memoryText */ // preview.js, called inside the page
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { launchPages } = require('./harness');
const { png } = require('./fixtures/overlay-preview/capture-image');

let pages;
before(async () => {
  pages = await launchPages();
});
after(async () => {
  await pages?.close();
});

const previewPath = '/home/user/.cache/pictavo/frames/preview-4242-1700000000000000001.png';
const imageCache = new Map();
function previewPng(width, height) {
  const key = `${width}x${height}`;
  if (!imageCache.has(key))
    imageCache.set(
      key,
      png(width, height, (x, y) => [(x * 3) & 255, (y * 5) & 255, 140]),
    );
  return imageCache.get(key);
}

async function preview({
  info = {},
  answers = {},
  scale = 1,
  viewport = { width: 1120, height: 760 },
  serve = true,
  served,
} = {}) {
  const data = {
    imagePath: previewPath,
    width: 1000,
    height: 600,
    format: 'webp',
    saveDirectory: '/home/user/Pictures/Pictavo',
    language: 'en',
    ...info,
  };
  const app = await pages.open('preview.html', {
    viewport,
    deviceScaleFactor: scale,
    answers: {
      get_preview: { value: data },
      set_format: { value: {} },
      save_preview: { value: '/home/user/Pictures/Pictavo/Pictavo-2024.webp' },
      choose_save_directory: { value: '/data/shots' },
      start_tool: { value: null },
      close_window: { value: null },
      reopen_main: { value: null },
      ...answers,
    },
    // The page sizes the image from the answer, so a huge capture can be served small.
    files: serve ? { [previewPath]: served || previewPng(data.width, data.height) } : {},
    waitForCall: 'get_preview',
  });
  app.data = data;
  return app;
}

async function loaded(app) {
  await app.page.waitForFunction(() => {
    const image = document.getElementById('preview-image');
    return image.complete && image.naturalWidth > 0;
  });
  await app.page.waitForTimeout(200); // the width eases over .12 s
}

const text = (app, selector) => app.page.locator(selector).textContent();
const zoom = (app) => text(app, '#zoom-value');
const imageWidth = (app) => app.page.locator('#preview-image').evaluate((el) => el.clientWidth);

async function toast(app, expected) {
  await app.page.waitForFunction((t) => {
    const el = document.getElementById('toast');
    return el.classList.contains('visible') && (t === undefined || el.textContent === t);
  }, expected);
  return app.page.locator('#toast').evaluate((el) => ({ text: el.textContent, error: el.classList.contains('error') }));
}

const toastShown = (app) => app.page.locator('#toast').evaluate((el) => el.classList.contains('visible'));

test('loading fills the page, sends the stored format back once and loads the image afresh', async () => {
  const app = await preview({ info: { language: 'nl' } });
  try {
    await loaded(app);
    const requests = app.fileRequests();
    assert.equal(requests.length, 1);
    assert.match(requests[0].query, /^\?v=\d{13}$/);
    assert.equal(await text(app, '#dimensions'), '1000 × 600 pixels');
    assert.equal(await text(app, '#detail-size'), '1000 × 600 px');
    assert.equal(await text(app, '#detail-memory'), '2.3 MB');
    assert.equal(await text(app, '#save-directory'), '/home/user/Pictures/Pictavo');
    assert.equal(await app.page.getAttribute('#save-directory', 'title'), '/home/user/Pictures/Pictavo');
    assert.equal(await text(app, '.export-head h1'), 'Opname klaar');
    assert.equal(await app.page.evaluate(() => document.documentElement.lang), 'nl');
    const sent = await app.calls('set_format');
    assert.deepEqual(
      sent.map((c) => c.args),
      [{ format: 'webp' }],
    );
    const active = () => app.page.$$eval('[data-format].active', (els) => els.map((el) => el.dataset.format));
    assert.deepEqual(await active(), ['webp']);
    await app.page.click('[data-format="bmp"]');
    assert.deepEqual(await active(), ['bmp']);
    assert.deepEqual(
      (await app.waitForCall('set_format', 2)).map((c) => c.args.format),
      ['webp', 'bmp'],
    );
    await app.page.click('#save');
    assert.deepEqual((await app.waitForCall('save_preview'))[0].args, { format: 'bmp', saveAs: false });
    assert.deepEqual(app.pageErrors, []);
  } finally {
    await app.close();
  }
});

test('the memory estimate is in KB below one mebibyte and in MB from it on', async () => {
  const app = await preview({ info: { width: 440, height: 440 }, serve: false });
  try {
    await app.page.waitForFunction(() => document.getElementById('detail-memory').textContent !== '—');
    assert.equal(await text(app, '#detail-memory'), '756 KB');
    for (const [width, height, shown] of [
      [512, 512, '1.0 MB'],
      [1920, 1080, '7.9 MB'],
      [1, 1, '0 KB'],
      [511, 512, '1022 KB'],
    ]) {
      assert.equal(
        await app.page.evaluate(([w, h]) => memoryText(w, h), [width, height]),
        shown,
        `${width} x ${height}`,
      );
    }
  } finally {
    await app.close();
  }
});

test('the image starts as large as fits, never above 100 % nor below 10 %', async () => {
  const cases = [
    { width: 200, height: 100, percent: 100 },
    { width: 20000, height: 15000, percent: 10 },
  ];
  for (const { width, height, percent } of cases) {
    const app = await preview({ info: { width, height }, served: previewPng(40, 30) });
    try {
      await loaded(app);
      assert.equal(await zoom(app), `${percent}%`);
      assert.equal(await imageWidth(app), (width * percent) / 100);
    } finally {
      await app.close();
    }
  }
  const app = await preview({ info: { width: 1920, height: 1080 } });
  try {
    await loaded(app);
    const fit = await app.page.evaluate(() => {
      const viewport = document.getElementById('viewport');
      const image = document.getElementById('preview-image');
      return {
        percent: parseInt(document.getElementById('zoom-value').textContent, 10),
        roomWidth: viewport.clientWidth - 70,
        roomHeight: viewport.clientHeight - 70,
        width: image.clientWidth,
        height: image.clientHeight,
      };
    });
    assert.ok(fit.percent < 100 && fit.width <= fit.roomWidth && fit.height <= fit.roomHeight, JSON.stringify(fit));
    // One percent more would not fit.
    assert.ok(
      (1920 * (fit.percent + 1)) / 100 > fit.roomWidth || (1080 * (fit.percent + 1)) / 100 > fit.roomHeight,
      JSON.stringify(fit),
    );
  } finally {
    await app.close();
  }
});

test('the zoom buttons step by 10 within 10 to 200 and a resize keeps the percentage', async () => {
  const app = await preview();
  try {
    await loaded(app);
    await app.page.locator('#zoom').fill('51');
    assert.equal(await zoom(app), '51%');
    const seen = [];
    for (let i = 0; i < 5; i += 1) {
      await app.page.click('#zoom-out');
      seen.push(await zoom(app));
    }
    assert.deepEqual(seen, ['41%', '31%', '21%', '11%', '10%']);
    await app.page.locator('#zoom').fill('195');
    await app.page.click('#zoom-in');
    await app.page.click('#zoom-in');
    assert.equal(await zoom(app), '200%');
    await app.page.setViewportSize({ width: 800, height: 600 });
    await app.page.waitForTimeout(250);
    assert.equal(await zoom(app), '200%');
    assert.equal(await imageWidth(app), 2000);
  } finally {
    await app.close();
  }
});

test('at display scale 2, 100 % puts one image pixel on one physical pixel', async () => {
  const app = await preview({ scale: 2 });
  try {
    await loaded(app);
    assert.equal(await zoom(app), '100%');
    assert.equal(await imageWidth(app), 500);
    assert.equal(await app.page.locator('#preview-image').evaluate((el) => el.clientHeight), 300);
    await app.page.locator('#zoom').fill('200');
    await app.page.waitForTimeout(200);
    assert.equal(await imageWidth(app), 1000);
  } finally {
    await app.close();
  }
});

test('a save sends once, refuses to leave while pending, and returns 1,100 ms after success', async () => {
  const app = await preview({ answers: { save_preview: { hold: true } } });
  try {
    await loaded(app);
    await app.page.click('#save');
    await app.page.click('#save');
    await app.page.keyboard.press('Enter');
    await app.page.waitForTimeout(50);
    const saves = await app.calls('save_preview');
    assert.deepEqual(
      saves.map((c) => c.args),
      [{ format: 'webp', saveAs: false }],
    );

    await app.page.keyboard.press('Escape');
    assert.deepEqual(await toast(app), { text: 'The save dialog is still open — close that first', error: true });
    await app.page.click('#close');
    await app.page.click('#cancel-preview');
    assert.equal((await app.calls('close_window')).length, 0);

    const releasedAt = Date.now();
    await app.release('save_preview', { value: '/home/user/Pictures/Pictavo/Pictavo-2024-05-01.webp' });
    assert.deepEqual(await toast(app, 'Capture saved'), { text: 'Capture saved', error: false });
    assert.equal(await text(app, '#saved-path'), '/home/user/Pictures/Pictavo/Pictavo-2024-05-01.webp');
    assert.equal(await app.page.locator('#saved-message').evaluate((el) => el.hidden), false);
    // Closing: no further save starts.
    await app.page.click('#save-as');
    const [close] = await app.waitForCall('close_window');
    assert.ok(close.at - releasedAt >= 1100, `left after ${close.at - releasedAt} ms`);
    assert.deepEqual(close.args, { label: 'preview', reopenMain: true });
    await app.waitForCall('reopen_main');
    assert.equal((await app.calls('save_preview')).length, 1);
  } finally {
    await app.close();
  }
});

test('Escape right after a save leaves at once and the timer does not leave again', async () => {
  const app = await preview();
  try {
    await loaded(app);
    await app.page.click('#save-as');
    assert.deepEqual((await app.waitForCall('save_preview'))[0].args, { format: 'webp', saveAs: true });
    await toast(app, 'Capture saved');
    await app.page.keyboard.press('Escape');
    await app.waitForCall('reopen_main');
    await app.page.waitForTimeout(1300);
    assert.equal((await app.calls('close_window')).length, 1);
  } finally {
    await app.close();
  }
});

test('closed dialogs are silent, other refusals show their text', async () => {
  const app = await preview({
    answers: {
      save_preview: [
        { error: 'Save cancelled' },
        { error: 'Opslaan GEANNULEERD' },
        { error: 'Permission denied (os error 13)' },
      ],
      choose_save_directory: [
        { error: 'Folder choice cancelled' },
        { error: 'No folder dialog available' },
        { value: '/data/shots' },
      ],
    },
  });
  try {
    await loaded(app);
    for (let i = 1; i <= 2; i += 1) {
      await app.page.click('#save-as');
      await app.waitForCall('save_preview', i);
      await app.page.waitForTimeout(50);
      assert.equal(await toastShown(app), false);
    }
    await app.page.click('#save');
    assert.deepEqual(await toast(app), { text: 'Permission denied (os error 13)', error: true });
    assert.equal(await app.page.locator('#saved-message').evaluate((el) => el.hidden), true);

    await app.page.evaluate(() => document.getElementById('toast').classList.remove('visible'));
    await app.page.click('#open-folder');
    await app.waitForCall('choose_save_directory');
    await app.page.waitForTimeout(50);
    assert.equal(await toastShown(app), false);
    await app.page.click('#open-folder');
    assert.deepEqual(await toast(app), { text: 'No folder dialog available', error: true });
    assert.equal(await text(app, '#save-directory'), '/home/user/Pictures/Pictavo');
    await app.page.click('#open-folder');
    await app.page.waitForFunction(() => document.getElementById('save-directory').textContent === '/data/shots');
    assert.equal(await app.page.getAttribute('#save-directory', 'title'), '/data/shots');
  } finally {
    await app.close();
  }
});

test('Enter saves only when no button or field has the focus', async () => {
  const app = await preview();
  try {
    await loaded(app);
    await app.page.focus('#zoom-in');
    const before = await zoom(app);
    await app.page.keyboard.press('Enter');
    assert.equal(await zoom(app), `${parseInt(before, 10) + 10}%`);
    await app.page.focus('#zoom');
    await app.page.keyboard.press('Enter');
    await app.page.waitForTimeout(50);
    assert.equal((await app.calls('save_preview')).length, 0);
    await app.page.evaluate(() => document.activeElement.blur());
    await app.page.keyboard.press('Enter');
    assert.deepEqual((await app.waitForCall('save_preview'))[0].args, { format: 'webp', saveAs: false });
  } finally {
    await app.close();
  }
});

test('copy writes one PNG item; new region starts the fixed region', async () => {
  const app = await preview();
  try {
    await loaded(app);
    await app.page.evaluate(() => {
      window.__written = [];
      Object.defineProperty(navigator, 'clipboard', {
        configurable: true,
        value: {
          async write(items) {
            for (const item of items) {
              const blob = await item.getType('image/png');
              window.__written.push({ types: item.types, type: blob.type, size: blob.size });
            }
          },
        },
      });
    });
    await app.page.click('#copy-image');
    assert.deepEqual(await toast(app), { text: 'Image copied', error: false });
    const written = await app.page.evaluate(() => window.__written);
    assert.deepEqual(written, [{ types: ['image/png'], type: 'image/png', size: previewPng(1000, 600).length }]);
    assert.deepEqual(app.fileRequests().at(-1), { path: previewPath, query: '' });

    await app.page.click('#new-region');
    assert.deepEqual((await app.waitForCall('start_tool'))[0].args, { mode: 'region' });
  } finally {
    await app.close();
  }
});

test('a refused preview keeps the built-in texts; save, copy and leave still answer', async () => {
  const app = await preview({
    answers: { get_preview: { error: 'No preview available' }, save_preview: { error: 'No preview available' } },
  });
  try {
    assert.deepEqual(await toast(app), { text: 'No preview available', error: true });
    assert.equal(await text(app, '.control-group:not(.location) .group-label'), 'FILE FORMAT');
    assert.equal(await text(app, '#dimensions'), 'Loading preview…');
    assert.equal((await app.calls('set_format')).length, 0);
    await app.page.click('#copy-image');
    assert.deepEqual(await toast(app, 'Image copy is not available on this system'), {
      text: 'Image copy is not available on this system',
      error: true,
    });
    await app.page.click('#save');
    assert.deepEqual((await app.waitForCall('save_preview'))[0].args, { format: 'png', saveAs: false });
    await toast(app, 'No preview available');
    await app.page.click('#close');
    await app.waitForCall('reopen_main');
  } finally {
    await app.close();
  }
});

test('screenshots of the preview in both languages', async () => {
  for (const language of ['en', 'nl']) {
    const app = await preview({ info: { language, width: 1600, height: 900, format: 'png' } });
    try {
      await loaded(app);
      await app.screenshot(`preview-${language}`);
      await app.page.click('#save');
      await toast(app);
      await app.screenshot(`preview-saved-${language}`);
    } finally {
      await app.close();
    }
  }
  const narrow = await preview({
    viewport: { width: 760, height: 540 },
    info: { width: 3840, height: 2160 },
    served: previewPng(1920, 1080),
  });
  try {
    await loaded(narrow);
    await narrow.screenshot('preview-narrow-en');
  } finally {
    await narrow.close();
  }
});
