// The ruler's settings panel: what it shows, the six values it sends with every change, and
// its two ways out.
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { launchPages } = require('./harness');
const { settingsRecord } = require('./fixtures/ruler/settings-record');

let pages;
before(async () => {
  pages = await launchPages();
});
after(async () => {
  await pages?.close();
});

const stored = {
  ruler_horizontal: true,
  ruler_length: 1000,
  ruler_thickness: 90,
  ruler_ppi: 110.4,
  ruler_top_unit: 'cm',
  ruler_bottom_unit: 'px',
};
const sentFrom = (s) => ({
  horizontal: s.ruler_horizontal,
  length: s.ruler_length,
  thickness: s.ruler_thickness,
  ppi: s.ruler_ppi,
  topUnit: s.ruler_top_unit,
  bottomUnit: s.ruler_bottom_unit,
});

// The core's answer to resize_ruler: the record with the sent values, limited as the core does.
function answerTo(args, base) {
  const clamp = (value, min, max) => Math.min(max, Math.max(min, value));
  return settingsRecord({
    ...base,
    ruler_horizontal: args.horizontal,
    ruler_length: clamp(args.length, 240, 2400),
    ruler_thickness: clamp(args.thickness, 44, 240),
    ruler_ppi: clamp(args.ppi, 40, 400),
    ruler_top_unit: args.topUnit,
    ruler_bottom_unit: args.bottomUnit,
  });
}

async function openPanel({ record = {}, answers = {}, wait = true } = {}) {
  const settings = settingsRecord({ ...stored, ...record });
  const app = await pages.open('ruler-settings.html', {
    viewport: { width: 330, height: 436 },
    answers: {
      get_settings: { value: settings },
      resize_ruler: { value: settings },
      close_window: { value: null },
      reopen_main: { value: null },
      ...answers,
    },
    waitForCall: 'get_settings',
  });
  app.settings = settings;
  if (wait) await shown(app);
  return app;
}

// The controls reflect the settings once an orientation is active.
const shown = (app) => app.page.waitForFunction(() => document.querySelector('[data-orientation].active') !== null);

const state = (app) =>
  app.page.evaluate(() => ({
    orientation: Array.from(document.querySelectorAll('[data-orientation].active')).map((b) => b.dataset.orientation),
    units: Array.from(document.querySelectorAll('[data-ruler-side].active')).map(
      (b) => `${b.dataset.rulerSide}:${b.dataset.unit}`,
    ),
    ppi: document.getElementById('ppi').value,
  }));

// Clicks, then waits until the page has taken the answer of that change.
async function change(app, selector, count) {
  await app.page.click(selector);
  await app.waitForCall('resize_ruler', count);
  await app.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

const texts = (app) =>
  app.page.evaluate(() => ({
    title: document.title,
    lang: document.documentElement.lang,
    heading: document.querySelector('header span').textContent,
    orientation: Array.from(document.querySelectorAll('[data-orientation]')).map((b) => b.textContent),
    labels: Array.from(document.querySelectorAll('.menu-label')).map((l) => l.textContent),
    rows: Array.from(document.querySelectorAll('.unit-row > span')).map((s) => s.textContent),
    units: Array.from(document.querySelectorAll('[data-ruler-side]')).map((b) => b.textContent),
    ppiUnit: document.querySelector('.ppi-row span').textContent,
    apply: document.getElementById('apply-ppi').textContent,
    tip: document.querySelector('#menu p').textContent,
  }));

describe('showing', () => {
  test('until the settings arrive it shows the file texts, nothing active and an empty field', async () => {
    const app = await openPanel({
      record: { language: 'nl', ruler_ppi: 72.5 },
      answers: { get_settings: { hold: true } },
      wait: false,
    });
    try {
      assert.deepEqual(await texts(app), {
        title: 'Pictavo Pixel Ruler Settings',
        lang: 'en',
        heading: 'PIXEL RULER SETTINGS',
        orientation: ['↔Horizontal', '↕Vertical'],
        labels: ['SCALE LABELS', 'DISPLAY CALIBRATION'],
        rows: ['TOP / LEFT', 'BOTTOM / RIGHT'],
        units: ['Pixels', 'Centimeters', 'Pixels', 'Centimeters'],
        ppiUnit: 'pixels per inch',
        apply: 'Apply',
        tip: 'Right-click the ruler for settings. Drag the center grip to move it.',
      });
      assert.deepEqual(await state(app), { orientation: [], units: [], ppi: '' });
      await app.release('get_settings', { value: app.settings });
      await shown(app);
      assert.deepEqual(await texts(app), {
        title: 'Pictavo Pixel Ruler Settings',
        lang: 'nl',
        heading: 'PIXEL RULER-INSTELLINGEN',
        orientation: ['↔Horizontaal', '↕Verticaal'],
        labels: ['SCHAALEENHEDEN', 'SCHERMKALIBRATIE'],
        rows: ['BOVEN', 'ONDER'],
        units: ['Pixels', 'Centimeters', 'Pixels', 'Centimeters'],
        ppiUnit: 'pixels per inch',
        apply: 'Toepassen',
        tip: 'Tip: rechtsklik op de lineaal voor dit menu. Sleep aan het midden om hem te verplaatsen.',
      });
      // 72.5 rounds half up.
      assert.deepEqual(await state(app), { orientation: ['horizontal'], units: ['top:cm', 'bottom:px'], ppi: '73' });
    } finally {
      await app.close();
    }
  });

  test('in English the row headings are the table texts, not the file texts', async () => {
    const app = await openPanel({
      record: { language: 'en', ruler_horizontal: false, ruler_top_unit: 'px', ruler_bottom_unit: 'cm' },
    });
    try {
      const shownTexts = await texts(app);
      assert.deepEqual(shownTexts.rows, ['TOP', 'BOTTOM']);
      assert.equal(shownTexts.tip, 'Tip: right-click the ruler to open this menu. Drag the center grip to move it.');
      assert.deepEqual(await state(app), { orientation: ['vertical'], units: ['top:px', 'bottom:cm'], ppi: '110' });
    } finally {
      await app.close();
    }
  });

  test('the panel fills the window up to 8 px from each edge; active buttons are neon green', async () => {
    const app = await openPanel();
    try {
      const look = await app.page.evaluate(() => {
        const menu = document.getElementById('menu');
        const box = menu.getBoundingClientRect();
        const style = getComputedStyle(menu);
        const active = getComputedStyle(document.querySelector('[data-orientation].active'));
        return {
          box: [box.left, box.top, box.width, box.height],
          radius: style.borderTopLeftRadius,
          page: getComputedStyle(document.body).backgroundColor,
          active: [active.backgroundColor, active.color],
          overflow: document.documentElement.scrollHeight <= innerHeight,
        };
      });
      assert.deepEqual(look, {
        box: [8, 8, 314, 420],
        radius: '14px',
        page: 'rgba(0, 0, 0, 0)',
        active: ['rgb(57, 255, 136)', 'rgb(6, 35, 15)'],
        overflow: true,
      });
    } finally {
      await app.close();
    }
  });
});

describe('changes', () => {
  test('every control sends all six stored values with its own one replaced', async () => {
    const cases = [
      ['[data-orientation="vertical"]', { horizontal: false }],
      ['[data-orientation="horizontal"]', { horizontal: true }],
      ['[data-ruler-side="top"][data-unit="px"]', { topUnit: 'px' }],
      ['[data-ruler-side="top"][data-unit="cm"]', { topUnit: 'cm' }],
      ['[data-ruler-side="bottom"][data-unit="cm"]', { bottomUnit: 'cm' }],
      ['[data-ruler-side="bottom"][data-unit="px"]', { bottomUnit: 'px' }],
    ];
    for (const [selector, replaced] of cases) {
      const app = await openPanel();
      try {
        const expected = { ...sentFrom(app.settings), ...replaced };
        await app.setAnswer('resize_ruler', { value: answerTo(expected, app.settings) });
        await change(app, selector, 1);
        const [call] = await app.calls('resize_ruler');
        assert.deepEqual(call.args, expected, selector);
        const after = await state(app);
        assert.deepEqual(after.orientation, [expected.horizontal ? 'horizontal' : 'vertical'], selector);
        assert.deepEqual(after.units, [`top:${expected.topUnit}`, `bottom:${expected.bottomUnit}`], selector);
      } finally {
        await app.close();
      }
    }
  });

  test('Apply sends the field: 96 when empty, 0 or not a number; the field shows what the core stored', async () => {
    const cases = [
      { typed: '', sent: 96, shown: '96' },
      { typed: '0', sent: 96, shown: '96' },
      { typed: '500', sent: 500, shown: '400' },
      { typed: '72.6', sent: 72.6, shown: '73' },
      { typed: '-5', sent: -5, shown: '40' },
      { typed: '1e3', sent: 1000, shown: '400' },
    ];
    const app = await openPanel();
    try {
      let current = app.settings;
      for (const [index, { typed, sent, shown: expected }] of cases.entries()) {
        const args = { ...sentFrom(current), ppi: sent };
        const answer = answerTo(args, current);
        await app.setAnswer('resize_ruler', { value: answer });
        await app.page.locator('#ppi').fill(typed);
        await change(app, '#apply-ppi', index + 1);
        const calls = await app.calls('resize_ruler');
        assert.deepEqual(calls[index].args, args, `typed ${JSON.stringify(typed)}`);
        assert.equal((await state(app)).ppi, expected, `typed ${JSON.stringify(typed)}`);
        current = answer;
      }
    } finally {
      await app.close();
    }
  });

  test('Enter in the field sends nothing', async () => {
    const app = await openPanel();
    try {
      await app.page.locator('#ppi').fill('150');
      await app.page.locator('#ppi').press('Enter');
      await app.page.click('header span');
      await app.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
      assert.deepEqual(await app.calls('resize_ruler'), []);
    } finally {
      await app.close();
    }
  });

  test('a hand-edited unit goes back with every change until that edge gets a unit', async () => {
    const refusal = { error: 'Choose pixels or centimeters for each ruler edge' };
    const app = await openPanel({ record: { ruler_top_unit: 'mm' }, answers: { resize_ruler: refusal } });
    try {
      assert.deepEqual((await state(app)).units, ['bottom:px']);
      await change(app, '[data-orientation="vertical"]', 1);
      await change(app, '[data-ruler-side="bottom"][data-unit="cm"]', 2);
      const refused = await app.calls('resize_ruler');
      assert.deepEqual(
        refused.map((c) => [c.args.topUnit, c.args.bottomUnit, c.args.horizontal]),
        [
          ['mm', 'px', false],
          ['mm', 'cm', true],
        ],
      );
      // Refused: the panel keeps showing what it had.
      assert.deepEqual(await state(app), { orientation: ['horizontal'], units: ['bottom:px'], ppi: '110' });

      const fixed = { ...sentFrom(app.settings), topUnit: 'px' };
      await app.setAnswer('resize_ruler', { value: answerTo(fixed, app.settings) });
      await change(app, '[data-ruler-side="top"][data-unit="px"]', 3);
      assert.deepEqual((await app.calls('resize_ruler'))[2].args, fixed);
      assert.deepEqual((await state(app)).units, ['top:px', 'bottom:px']);
      assert.deepEqual(app.pageErrors, []);
    } finally {
      await app.close();
    }
  });

  test('a second click before the first answer builds on the same settings; the last answer decides', async () => {
    const app = await openPanel();
    try {
      const first = answerTo({ ...sentFrom(app.settings), horizontal: false }, app.settings);
      const second = answerTo({ ...sentFrom(app.settings), bottomUnit: 'cm' }, app.settings);
      // The first answer arrives last.
      await app.page.clock.install();
      await app.page.clock.pauseAt(await app.page.evaluate(() => Date.now() + 1000));
      await app.setAnswer('resize_ruler', [
        { value: first, delay: 300 },
        { value: second, delay: 100 },
      ]);
      await app.page.click('[data-orientation="vertical"]');
      await app.page.click('[data-ruler-side="bottom"][data-unit="cm"]');
      const calls = await app.waitForCall('resize_ruler', 2);
      assert.deepEqual(
        calls.map((c) => c.args),
        [
          { ...sentFrom(app.settings), horizontal: false },
          { ...sentFrom(app.settings), bottomUnit: 'cm' },
        ],
      );
      await app.page.clock.runFor(100);
      await app.page.waitForFunction(() =>
        document.querySelector('[data-ruler-side="bottom"][data-unit="cm"]').classList.contains('active'),
      );
      assert.deepEqual(await state(app), { orientation: ['horizontal'], units: ['top:cm', 'bottom:cm'], ppi: '110' });
      await app.page.clock.runFor(200);
      await app.page.waitForFunction(() =>
        document.querySelector('[data-orientation="vertical"]').classList.contains('active'),
      );
      assert.deepEqual(await state(app), { orientation: ['vertical'], units: ['top:cm', 'bottom:px'], ppi: '110' });

      // The next change builds on the answer that came last.
      await app.setAnswer('resize_ruler', { value: first });
      await app.page.click('#apply-ppi');
      assert.deepEqual((await app.waitForCall('resize_ruler', 3))[2].args, { ...sentFrom(first), ppi: 110 });
    } finally {
      await app.close();
    }
  });

  test('without settings no change reaches the core', async () => {
    const app = await openPanel({ answers: { get_settings: { error: 'Settings are locked' } }, wait: false });
    try {
      for (const selector of [
        '[data-orientation="vertical"]',
        '[data-ruler-side="top"][data-unit="px"]',
        '#apply-ppi',
      ]) {
        await app.page.click(selector);
      }
      await app.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
      assert.deepEqual(await app.calls('resize_ruler'), []);
      assert.deepEqual(await state(app), { orientation: [], units: [], ppi: '' });
      assert.deepEqual(app.pageErrors, []);
    } finally {
      await app.close();
    }
  });
});

describe('leaving', () => {
  test('the close button closes only the panel', async () => {
    const app = await openPanel();
    try {
      await app.page.click('#menu-close');
      await app.waitForCall('close_window');
      await app.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
      const calls = (await app.calls()).filter((c) => c.name !== 'get_settings');
      assert.deepEqual(
        calls.map((c) => [c.name, c.args]),
        [['close_window', { label: 'ruler-settings' }]],
      );
    } finally {
      await app.close();
    }
  });

  test('Escape closes the ruler, then shows the main window; not when closing fails', async () => {
    const app = await openPanel({ answers: { close_window: [{ error: 'Window is busy' }, { value: null }] } });
    try {
      await app.page.keyboard.press('Escape');
      await app.waitForCall('close_window');
      await app.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
      assert.deepEqual(await app.calls('reopen_main'), []);
      // Escape from the field too.
      await app.page.locator('#ppi').focus();
      await app.page.keyboard.press('Escape');
      await app.waitForCall('reopen_main');
      const calls = (await app.calls()).filter((c) => c.name !== 'get_settings');
      assert.deepEqual(
        calls.map((c) => [c.name, c.args]),
        [
          ['close_window', { label: 'ruler', reopenMain: true }],
          ['close_window', { label: 'ruler', reopenMain: true }],
          ['reopen_main', {}],
        ],
      );
    } finally {
      await app.close();
    }
  });
});

describe('screenshots', () => {
  for (const language of ['en', 'nl']) {
    test(`settings panel (${language})`, async () => {
      for (const [name, record] of [
        ['horizontal', { ruler_horizontal: true, ruler_top_unit: 'cm', ruler_bottom_unit: 'px', ruler_ppi: 96 }],
        ['vertical', { ruler_horizontal: false, ruler_top_unit: 'px', ruler_bottom_unit: 'cm', ruler_ppi: 141.2 }],
      ]) {
        const app = await openPanel({ record: { language, ...record } });
        try {
          await app.page.waitForFunction((l) => document.documentElement.lang === l, language);
          await app.page.mouse.move(320, 430);
          await app.screenshot(`ruler-settings-${name}-${language}`);
          assert.deepEqual(app.pageErrors, []);
          assert.deepEqual(app.consoleErrors, []);
        } finally {
          await app.close();
        }
      }
    });
  }
});
