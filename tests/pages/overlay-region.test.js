// The overlay's loading, coordinate mapping and its three selecting tools.
/* global sourcePoint */ // overlay.js, called inside the page
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { launchPages } = require('./harness');
const {
  openOverlay,
  waitForTool,
  patternColour,
  hex,
  capturePayload,
  imagePath,
  patternBmp,
} = require('./fixtures/overlay-preview/capture-image');

let pages;
before(async () => {
  pages = await launchPages();
});
after(async () => {
  await pages?.close();
});

async function overlay(options) {
  const app = await openOverlay(pages, options);
  await waitForTool(app);
  return app;
}

// An overlay ends its selecting at the first confirm the core takes; one whose confirms are
// refused stays open, so the geometry of several confirms can be read on one page.
const confirmsRefused = { complete_region: { error: 'The selection falls outside the display' } };

// Enter confirms the fixed region; returns the rectangle sent.
async function confirmWithEnter(app) {
  const before = (await app.calls('complete_region')).length;
  await app.page.keyboard.press('Enter');
  const calls = await app.waitForCall('complete_region', before + 1);
  return calls.at(-1).args.rect;
}

async function drag(app, from, to, steps = 4) {
  const { mouse } = app.page;
  await mouse.move(...app.at(...from));
  await mouse.down();
  await mouse.move(...app.at(...to), { steps });
  await mouse.up();
}

const text = (app, selector) => app.page.locator(selector).textContent();
const isHidden = (app, selector) => app.page.locator(selector).evaluate((el) => el.hidden);

test('the frozen screen is fetched once with a fresh query and decoded pixel for pixel', async () => {
  const app = await overlay({ mode: 'region', scale: 1.25, payload: { language: 'nl' } });
  try {
    const requests = app.fileRequests();
    assert.equal(requests.length, 1);
    assert.equal(requests[0].path, imagePath);
    assert.match(requests[0].query, /^\?v=\d{13}$/);
    const probe = await app.page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const context = canvas.getContext('2d', { willReadFrequently: true });
      const read = (x, y) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3));
      return {
        size: [canvas.width, canvas.height],
        pixels: [read(0, 0), read(1919, 1079), read(22, 20), read(1001, 333)],
      };
    });
    assert.deepEqual(probe.size, [1920, 1080]);
    assert.deepEqual(
      probe.pixels,
      [
        [0, 0],
        [1919, 1079],
        [22, 20],
        [1001, 333],
      ].map(([x, y]) => patternColour(x, y)),
    );
    assert.equal(await app.page.evaluate(() => document.documentElement.lang), 'nl');
    assert.equal(await text(app, '#region-toolbar strong'), 'Regio selecteren');
    assert.deepEqual(app.pageErrors, []);
  } finally {
    await app.close();
  }
});

test('the mode query picks the tool; anything unknown is the fixed region', async () => {
  const cases = [
    { query: '', tool: 'fixed' },
    { query: 'mode=', tool: 'fixed' },
    { query: 'mode=full', tool: 'fixed' },
    { query: 'mode=region', tool: 'fixed' },
    { query: 'mode=Variable', tool: 'fixed' },
    { query: 'mode=variable', tool: 'variable' },
    { query: 'mode=window', tool: 'window' },
    { query: 'mode=color', tool: 'color' },
    { query: 'mode=magnifier', tool: 'magnifier' },
  ];
  for (const { query, tool } of cases) {
    const app = await overlay({ query, payload: { width: 640, height: 360 } });
    try {
      const seen = await app.page.evaluate(() => ({
        body: document.body.className,
        regionShown: !document.getElementById('region-ui').hidden,
        colourShown: !document.getElementById('color-ui').hidden,
        selectionShown: !document.getElementById('selection').hidden,
        captureButton: !document.getElementById('capture-region').hidden,
        title: document.querySelector('#region-toolbar strong').textContent,
        tipTitle: document.querySelector('.color-tip strong').textContent,
      }));
      const expected = {
        fixed: {
          body: '',
          regionShown: true,
          colourShown: false,
          selectionShown: true,
          captureButton: true,
          title: 'Select region',
        },
        variable: {
          body: 'variable-mode',
          regionShown: true,
          colourShown: false,
          selectionShown: false,
          captureButton: false,
          title: 'Region',
        },
        window: {
          body: 'window-mode',
          regionShown: true,
          colourShown: false,
          selectionShown: false,
          captureButton: false,
          title: 'Window',
        },
        color: { body: 'color-mode', regionShown: false, colourShown: true, tipTitle: 'Choose a color' },
        magnifier: { body: 'magnifier-mode', regionShown: false, colourShown: true, tipTitle: 'Magnifier' },
      }[tool];
      for (const [key, value] of Object.entries(expected))
        assert.equal(seen[key], value, `${query || '(none)'}: ${key}`);
    } finally {
      await app.close();
    }
  }
});

test('the pointer names the image pixel under it at display scales 1, 1.25 and 2', async () => {
  for (const scale of [1, 1.25, 2]) {
    const app = await overlay({ mode: 'region', scale });
    try {
      for (const [x, y] of [
        [0, 0],
        [1001, 333],
        [501, 7],
        [1919, 1079],
      ]) {
        await app.pointTo(x, y);
        assert.equal(
          await text(app, '#magnifier-position'),
          `${hex(patternColour(x, y))} · ${x}, ${y}`,
          `scale ${scale} pixel ${x}, ${y}`,
        );
      }
      // The far corner of the last page pixel still lies on the last image pixel.
      const size = app.page.viewportSize();
      await app.page.mouse.move(size.width - 0.01, size.height - 0.01);
      assert.equal(await text(app, '#magnifier-position'), `${hex(patternColour(1919, 1079))} · 1919, 1079`);
      const corner = await app.page.evaluate(() =>
        sourcePoint({ type: 'pointermove', clientX: innerWidth, clientY: innerHeight }),
      );
      assert.deepEqual(corner, { x: 1920, y: 1080 });
    } finally {
      await app.close();
    }
  }
});

test('the fixed region starts from the stored size, centred, limited to the image', async () => {
  const noStoredSize = capturePayload();
  delete noStoredSize.selectionWidth;
  delete noStoredSize.selectionHeight;
  const cases = [
    { payload: { selectionWidth: 0, selectionHeight: 0 }, rect: { x: 740, y: 320, width: 440, height: 440 } },
    { payload: noStoredSize, rect: { x: 740, y: 320, width: 440, height: 440 } },
    { payload: { selectionWidth: 800, selectionHeight: 0 }, rect: { x: 560, y: 320, width: 800, height: 440 } },
    { payload: { selectionWidth: 5000, selectionHeight: 3000 }, rect: { x: 0, y: 0, width: 1920, height: 1080 } },
    { payload: { selectionWidth: 10, selectionHeight: 7 }, rect: { x: 955, y: 537, width: 10, height: 7 } },
  ];
  for (const { payload, rect } of cases) {
    const app = await overlay({ mode: 'region', payload });
    try {
      assert.equal(await text(app, '#dimensions'), `${rect.width} × ${rect.height} px`);
      assert.deepEqual(await confirmWithEnter(app), rect);
    } finally {
      await app.close();
    }
  }
});

test('a stored size below 16 grows to 16 at the first change', async () => {
  const app = await overlay({ mode: 'region', payload: { selectionWidth: 10, selectionHeight: 8 } });
  try {
    await app.page.mouse.click(960, 540, { button: 'right' });
    assert.equal(await isHidden(app, '#size-menu'), false);
    assert.equal(await app.page.inputValue('#custom-width'), '10');
    await app.page.click('#apply-size');
    const [stored] = await app.waitForCall('update_selection_size');
    assert.deepEqual(stored.args, { width: 16, height: 16 });
    assert.deepEqual(await confirmWithEnter(app), { x: 952, y: 532, width: 16, height: 16 });
  } finally {
    await app.close();
  }
});

test('a press near a handle resizes, measured in page pixels, first handle in order wins', async () => {
  // Scale 2: 7 page pixels inside the bottom-right corner is 14 image pixels away from it.
  const scaled = await overlay({ mode: 'region', scale: 2 });
  try {
    await drag(scaled, [1166, 746], [1206, 766]);
    assert.deepEqual(await confirmWithEnter(scaled), { x: 740, y: 320, width: 480, height: 460 });
  } finally {
    await scaled.close();
  }
  // On a 20 x 20 selection every edge handle is in reach of the centre; "n" comes first.
  const small = await overlay({ mode: 'region', payload: { selectionWidth: 20, selectionHeight: 20 } });
  try {
    await drag(small, [960, 540], [975, 510]);
    assert.deepEqual(await confirmWithEnter(small), { x: 950, y: 500, width: 20, height: 50 });
  } finally {
    await small.close();
  }
});

test('a still click inside confirms; a drag that strayed past 3 pixels does not', async () => {
  const app = await overlay({ mode: 'region', scale: 1.25, answers: confirmsRefused });
  try {
    const { mouse } = app.page;
    // Wandered 10 pixels and came back: a move, no confirmation.
    await mouse.move(...app.at(900, 500));
    await mouse.down();
    await mouse.move(...app.at(910, 500));
    await mouse.move(...app.at(900, 500));
    await mouse.up();
    await app.page.waitForTimeout(50);
    assert.equal((await app.calls('complete_region')).length, 0);

    // A tremble within 3 pixels is still a click, and the box stays where it was shown.
    await mouse.move(...app.at(900, 500));
    await mouse.down();
    await mouse.move(...app.at(902, 499));
    await mouse.up();
    const [click] = await app.waitForCall('complete_region');
    assert.deepEqual(click.args.rect, { x: 740, y: 320, width: 440, height: 440 });

    // A real drag moves the box by exactly the pointer's travel.
    await drag(app, [900, 500], [1000, 450]);
    assert.deepEqual(await confirmWithEnter(app), { x: 840, y: 270, width: 440, height: 440 });
  } finally {
    await app.close();
  }
});

test('a press outside starts a 16 x 16 box there, and drawing or resizing never goes below 16', async () => {
  const app = await overlay({ mode: 'region', answers: confirmsRefused });
  try {
    const { mouse } = app.page;
    await mouse.move(100, 200);
    await mouse.down();
    assert.equal(await text(app, '#dimensions'), '16 × 16 px');
    await mouse.up();
    assert.deepEqual(await confirmWithEnter(app), { x: 100, y: 200, width: 16, height: 16 });

    await mouse.click(1915, 1075);
    assert.deepEqual(await confirmWithEnter(app), { x: 1904, y: 1064, width: 16, height: 16 });

    // Drawn up and to the left: the box spans the two points.
    await drag(app, [600, 600], [300, 400]);
    assert.deepEqual(await confirmWithEnter(app), { x: 300, y: 400, width: 300, height: 200 });
  } finally {
    await app.close();
  }
  const resized = await overlay({ mode: 'region', answers: confirmsRefused });
  try {
    // Moved far past the image's corner, the box stops at it.
    await drag(resized, [960, 540], [1919, 1079]);
    assert.deepEqual(await confirmWithEnter(resized), { x: 1480, y: 640, width: 440, height: 440 });
    // The right edge dragged far past the left edge stops 16 short of it.
    await drag(resized, [1920, 860], [100, 860]);
    assert.deepEqual(await confirmWithEnter(resized), { x: 1480, y: 640, width: 16, height: 440 });
    // The top-left corner dragged past the bottom-right one.
    await drag(resized, [1480, 640], [1919, 1079]);
    assert.deepEqual(await confirmWithEnter(resized), { x: 1480, y: 1064, width: 16, height: 16 });
  } finally {
    await resized.close();
  }
});

test('the size popover stays inside the window and reads its inputs with limits', async () => {
  const app = await overlay({ mode: 'region', payload: { selectionWidth: 5000, selectionHeight: 5000 } });
  try {
    const { page } = app;
    const place = () => page.locator('#size-menu').evaluate((el) => [el.style.left, el.style.top]);
    await page.mouse.click(1900, 1060, { button: 'right' });
    assert.deepEqual(await place(), [`${1920 - 304}px`, `${1080 - 390}px`]);
    await page.mouse.click(2, 3, { button: 'right' });
    assert.deepEqual(await place(), ['10px', '10px']);
    await page.mouse.click(500, 400, { button: 'right' });
    assert.deepEqual(await place(), ['500px', '400px']);

    const cases = [
      { width: '', height: '0', stored: { width: 16, height: 16 } },
      { width: '99999', height: '5000', stored: { width: 1920, height: 1080 } },
      { width: '640', height: '480', stored: { width: 640, height: 480 } },
    ];
    for (const [index, { width, height, stored }] of cases.entries()) {
      await page.mouse.click(960, 540, { button: 'right' });
      await page.fill('#custom-width', width);
      await page.fill('#custom-height', height);
      await page.click('#apply-size');
      const calls = await app.waitForCall('update_selection_size', index + 1);
      assert.deepEqual(calls.at(-1).args, stored);
      await page.waitForFunction(() => document.getElementById('size-menu').hidden);
    }
    // 640 x 480 kept its centre.
    assert.deepEqual(await confirmWithEnter(app), { x: 640, y: 300, width: 640, height: 480 });

    await page.mouse.click(960, 540, { button: 'right' });
    await page.click('[data-size="1200x630"]');
    assert.deepEqual((await app.waitForCall('update_selection_size', 4)).at(-1).args, { width: 1200, height: 630 });
    assert.equal(await text(app, '#dimensions'), '1200 × 630 px');

    // Enter inside the popover does not confirm; Escape still closes the overlay.
    await page.mouse.click(960, 540, { button: 'right' });
    await page.focus('#custom-width');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(50);
    assert.equal((await app.calls('complete_region')).length, 1);
    await page.keyboard.press('Escape');
    const [close] = await app.waitForCall('close_window');
    assert.deepEqual(close.args, { label: 'capture', reopenMain: true });
    await app.waitForCall('reopen_main');
  } finally {
    await app.close();
  }
});

test('a refused size keeps the popover open; a press outside it closes it', async () => {
  const app = await overlay({ mode: 'region', answers: { update_selection_size: { error: 'Settings are locked' } } });
  try {
    await app.page.mouse.click(960, 540, { button: 'right' });
    await app.page.click('[data-size="440x440"]');
    await app.waitForCall('update_selection_size');
    await app.page.waitForTimeout(50);
    assert.equal(await isHidden(app, '#size-menu'), false);
    assert.equal(await app.page.locator('#toast').evaluate((el) => el.classList.contains('visible')), false);
    await app.page.mouse.click(100, 100);
    assert.equal(await isHidden(app, '#size-menu'), true);
  } finally {
    await app.close();
  }
});

test('the two-click region spans its two clicks, 2 x 2 at the least, exact at scale 1.25', async () => {
  const app = await overlay({ mode: 'variable', scale: 1.25, answers: confirmsRefused });
  try {
    const { mouse } = app.page;
    assert.equal(await text(app, '#region-toolbar small'), 'Click once to set the start point');
    await app.page.keyboard.press('Enter');
    await app.pointTo(501, 301);
    assert.equal(await isHidden(app, '#guide-x'), false);
    await mouse.down();
    await mouse.up();
    assert.equal(await text(app, '#region-toolbar small'), 'Start point set — click the end point');
    assert.equal(await isHidden(app, '#variable-anchor'), false);
    await mouse.down();
    await mouse.up();
    const [same] = await app.waitForCall('complete_region');
    assert.deepEqual(same.args.rect, { x: 501, y: 301, width: 2, height: 2 });

    // The phase stays at the end point: the next click is a new end point.
    await app.pointTo(201, 101);
    await mouse.down();
    await mouse.up();
    const calls = await app.waitForCall('complete_region', 2);
    assert.deepEqual(calls[1].args.rect, { x: 201, y: 101, width: 300, height: 200 });
    await app.pointTo(601, 401);
    await app.page.keyboard.press('Enter');
    assert.deepEqual((await app.waitForCall('complete_region', 3))[2].args.rect, {
      x: 501,
      y: 301,
      width: 100,
      height: 100,
    });
  } finally {
    await app.close();
  }
});

test('two clicks on the last pixel send a rectangle inside the image', async () => {
  const app = await overlay({ mode: 'variable' });
  try {
    await app.page.mouse.click(1919, 1079);
    await app.page.mouse.click(1919, 1079);
    const [call] = await app.waitForCall('complete_region');
    assert.deepEqual(call.args.rect, { x: 1918, y: 1078, width: 2, height: 2 });
  } finally {
    await app.close();
  }
});

test('the window pick takes the first listed window under the pointer, edges included', async () => {
  const windows = [
    { x: 100, y: 100, width: 400, height: 300, title: '<b>Front</b> editor' },
    { x: 50, y: 50, width: 1000, height: 800, title: 'Back' },
  ];
  const app = await overlay({ mode: 'window', payload: { windows } });
  try {
    const { mouse } = app.page;
    await mouse.move(200, 200);
    assert.equal(await text(app, '#window-title'), '<b>Front</b> editor');
    assert.equal(await text(app, '#dimensions'), '400 × 300 px');
    await mouse.move(500, 400);
    assert.equal(await text(app, '#window-title'), '<b>Front</b> editor');
    await mouse.move(501, 400);
    assert.equal(await text(app, '#window-title'), 'Back');
    await mouse.move(1500, 1000);
    assert.equal(await isHidden(app, '#selection'), true);
    await mouse.down();
    await mouse.up();
    await app.page.keyboard.press('Enter');
    await app.page.waitForTimeout(50);
    assert.equal((await app.calls('complete_region')).length, 0);
    await mouse.move(300, 300);
    await mouse.down();
    await mouse.up();
    const [call] = await app.waitForCall('complete_region');
    assert.deepEqual(call.args.rect, { x: 100, y: 100, width: 400, height: 300 });
  } finally {
    await app.close();
  }
});

test('a refused confirmation shows the core text as an error and can be tried again', async () => {
  const app = await overlay({
    mode: 'region',
    answers: { complete_region: { error: 'The selection falls outside the display' } },
  });
  try {
    await app.page.click('#capture-region');
    await app.waitForCall('complete_region');
    await app.page.waitForFunction(() => document.getElementById('toast').classList.contains('visible'));
    assert.equal(await text(app, '#toast'), 'The selection falls outside the display');
    assert.equal(await app.page.locator('#toast').evaluate((el) => el.classList.contains('error')), true);
    await app.page.keyboard.press('Enter');
    await app.waitForCall('complete_region', 2);
  } finally {
    await app.close();
  }
});

test('closing sends reopen_main only after close_window answered', async () => {
  const app = await overlay({ mode: 'region', answers: { close_window: { error: 'Window is missing' } } });
  try {
    await app.page.click('#cancel-region');
    await app.waitForCall('close_window');
    await app.page.waitForTimeout(50);
    assert.equal((await app.calls('reopen_main')).length, 0);
    assert.equal(await app.page.locator('#toast').evaluate((el) => el.classList.contains('visible')), false);
  } finally {
    await app.close();
  }
});

test('a failed load shows its text in place of the notice and no key works', async () => {
  const cases = [
    { name: 'refused', answers: { get_capture: { error: 'No active capture' } }, shown: 'No active capture' },
    { name: 'missing file', files: {}, shown: 'Error: The captured screen could not be loaded (404)' },
    {
      name: 'not an image',
      files: { [imagePath]: Buffer.from('BM not really') },
      shown: 'Error: The captured screen could not be loaded',
    },
    {
      name: 'cut short',
      files: { [imagePath]: patternBmp(64, 32).subarray(0, 122 + 64 * 4 * 20) },
      shown: 'Error: The captured screen could not be loaded',
    },
  ];
  for (const { name, answers, files, shown } of cases) {
    const app = await openOverlay(pages, { mode: 'region', answers, files });
    try {
      await app.page.waitForFunction(() => document.getElementById('loading').classList.contains('failed'));
      assert.equal(await text(app, '#loading'), shown, name);
      assert.equal(await app.page.locator('#loading .mark').count(), 0, name);
      await app.page.keyboard.press('Escape');
      await app.page.keyboard.press('Enter');
      await app.page.waitForTimeout(50);
      assert.deepEqual(
        (await app.calls()).map((call) => call.name),
        ['get_capture'],
        name,
      );
      assert.equal(await isHidden(app, '#region-ui'), true, name);
    } finally {
      await app.close();
    }
  }
});

test("over the window's backdrop nothing hides the frozen screen while it loads, but a failure shows", async () => {
  const app = await openOverlay(pages, { mode: 'region', answers: { get_capture: { hold: true } } });
  try {
    const looks = () =>
      app.page.evaluate(() => {
        const loading = getComputedStyle(document.getElementById('loading'));
        return {
          loading: loading.visibility,
          loadingBackground: loading.backgroundColor,
          screen: getComputedStyle(document.getElementById('screen')).backgroundColor,
        };
      });
    assert.deepEqual(await looks(), {
      loading: 'visible',
      loadingBackground: 'rgb(23, 24, 26)',
      screen: 'rgb(17, 17, 17)',
    });
    await app.page.evaluate(() => document.documentElement.setAttribute('data-backdrop', ''));
    assert.deepEqual(await looks(), {
      loading: 'hidden',
      loadingBackground: 'rgb(23, 24, 26)',
      screen: 'rgba(0, 0, 0, 0)',
    });
    assert.equal(
      await app.page.evaluate(() => window.__pictavoTest.release('get_capture', { error: 'Capture is locked' })),
      true,
    );
    await app.page.waitForFunction(() => document.getElementById('loading').classList.contains('failed'));
    assert.equal((await looks()).loading, 'visible');
    assert.equal(await text(app, '#loading'), 'Capture is locked');
  } finally {
    await app.close();
  }
});

test('screenshots of the selecting tools in both languages', async () => {
  for (const language of ['en', 'nl']) {
    const region = await overlay({ mode: 'region', scale: 1.25, payload: { language } });
    try {
      await region.pointTo(1100, 420);
      await region.screenshot(`overlay-region-${language}`);
      await region.page.mouse.click(...region.at(900, 500), { button: 'right' });
      await region.screenshot(`overlay-size-popover-${language}`);
    } finally {
      await region.close();
    }
    const variable = await overlay({ mode: 'variable', payload: { language } });
    try {
      await variable.page.mouse.click(400, 300);
      await variable.page.mouse.move(1000, 700);
      await variable.screenshot(`overlay-variable-${language}`);
    } finally {
      await variable.close();
    }
    const windows = [{ x: 300, y: 200, width: 900, height: 600, title: 'Notes — Pictavo test window' }];
    const pick = await overlay({ mode: 'window', payload: { language, windows } });
    try {
      await pick.page.mouse.move(700, 500);
      await pick.screenshot(`overlay-window-${language}`);
    } finally {
      await pick.close();
    }
  }
});

test('a double click and a burst of confirms hand back one selection; a refused one may be tried again', async () => {
  const app = await overlay({ mode: 'region' });
  try {
    await app.page.mouse.dblclick(960, 540);
    await app.page.mouse.click(960, 540);
    for (let i = 0; i < 5; i += 1) await app.page.keyboard.press('Enter');
    await app.waitForCall('complete_region');
    await app.page.waitForTimeout(100);
    assert.equal((await app.calls('complete_region')).length, 1);
  } finally {
    await app.close();
  }
  const refused = await overlay({ mode: 'region', answers: confirmsRefused });
  try {
    await confirmWithEnter(refused);
    await confirmWithEnter(refused);
  } finally {
    await refused.close();
  }
});
