// The ruler page: its two scales read back from the canvas at several display scales, the
// readout, the remembered size, the right click that opens the panel, and closing.
/* global draw, settings */ // ruler.js, read and called inside the page
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { launchPages } = require('./harness');
const { settingsRecord } = require('./fixtures/ruler/settings-record');
const { readCanvas, strip, inkCentres, inkArea, inkGroups } = require('./fixtures/ruler/canvas-reader');

let pages;
before(async () => {
  pages = await launchPages();
});
after(async () => {
  await pages?.close();
});

const RATIOS = [1, 1.25, 1.5, 2];
const colours = { px: 'rgba(54, 46, 24, 0.74)', cm: 'rgba(54, 46, 24, 0.5)' };
const fullAlpha = { px: 0.74 * 255, cm: 0.5 * 255 };

async function openRuler({ record = {}, viewport, ratio = 1, answers = {}, wait = true } = {}) {
  const settings = settingsRecord(record);
  const size =
    viewport ||
    (settings.ruler_horizontal
      ? { width: settings.ruler_length, height: settings.ruler_thickness }
      : { width: settings.ruler_thickness, height: settings.ruler_length });
  const app = await pages.open('ruler.html', {
    viewport: size,
    deviceScaleFactor: ratio,
    answers: {
      get_settings: { value: settings },
      remember_ruler_size: { value: settings },
      show_ruler_settings: { value: null },
      close_window: { value: null },
      reopen_main: { value: null },
      ...answers,
    },
    waitForCall: 'get_settings',
  });
  app.settings = settings;
  if (wait) await drawn(app);
  return app;
}

// The canvas has the window's size in physical pixels once the page has drawn.
const drawn = (app) =>
  app.page.waitForFunction(
    () => {
      const canvas = document.getElementById('scale');
      return (
        canvas.width === Math.round(innerWidth * devicePixelRatio) &&
        canvas.height === Math.round(innerHeight * devicePixelRatio)
      );
    },
    null,
    { timeout: 5000 },
  );

// Draws again while recording each label and stroke with its position on the screen.
const recordDrawing = (app) =>
  app.page.evaluate(() => {
    const proto = CanvasRenderingContext2D.prototype;
    const { fillText, stroke } = proto;
    const labels = [];
    const strokes = [];
    proto.fillText = function (text, x, y) {
      const at = this.getTransform().transformPoint(new DOMPoint(x, y));
      labels.push({
        text,
        x: at.x,
        y: at.y,
        fill: this.fillStyle,
        font: this.font,
        align: this.textAlign,
        baseline: this.textBaseline,
      });
      return fillText.apply(this, arguments);
    };
    proto.stroke = function () {
      strokes.push({ colour: this.strokeStyle, width: this.lineWidth });
      return stroke.apply(this, arguments);
    };
    try {
      draw();
    } finally {
      proto.fillText = fillText;
      proto.stroke = stroke;
    }
    return { labels, strokes };
  });

// The ticks and labels one scale must have: position (page pixels), length, label and its place.
function expectedMarks(unit, length, ratio, ppi, compact) {
  const marks = [];
  if (unit === 'px') {
    const [long, middle, short] = compact ? [17, 12, 7] : [24, 17, 10];
    for (let n = 0; n <= length * ratio; n += 10) {
      marks.push({
        at: n / ratio,
        length: n % 100 === 0 ? long : n % 50 === 0 ? middle : short,
        label: n % 100 === 0 ? `${n} px` : null,
        labelAt: n === 0 ? 18 : n / ratio,
      });
    }
  } else {
    const [long, middle, short] = compact ? [15, 10, 5] : [21, 14, 7];
    const centimetre = ppi / 2.54 / ratio;
    for (let t = 0; (t * centimetre) / 10 <= length; t += 1) {
      marks.push({
        at: (t * centimetre) / 10,
        length: t % 10 === 0 ? long : t % 5 === 0 ? middle : short,
        label: t % 10 === 0 ? String(t / 10) : null,
        labelAt: t === 0 ? 5 : (t * centimetre) / 10,
      });
    }
  }
  return marks;
}

const near = (actual, expected, tolerance, message) =>
  assert.ok(
    Math.abs(actual - expected) <= tolerance,
    `${message}: ${actual} is not within ${tolerance} of ${expected}`,
  );

// Checks one scale in the pixels: `side` "near" is the edge at across 0 (top or left), "far" the
// other; `top` says whether the scale was drawn as a top scale (labels between edge and baseline).
function checkScale(s, { side, top, unit, length, thickness, ratio, ppi }, name) {
  const compact = thickness < 90;
  // The last two physical pixels are left out: a tick there may lie partly past the end.
  const all = expectedMarks(unit, length, ratio, ppi, compact);
  const marks = all.filter((mark) => mark.at * ratio + 0.5 < s.length - 2);
  const across = thickness * ratio;
  // Distance from the edge in physical pixels -> index across the strip.
  const fromEdge = (distance) => (side === 'near' ? distance : across - distance);

  // Every tick crosses this row, no label reaches it.
  const row = side === 'near' ? 2 : Math.floor(across) - 3;
  const centres = inkCentres(s, row).filter((centre) => centre < s.length - 2);
  assert.equal(centres.length, marks.length, `${name}: number of ticks`);
  marks.forEach((mark, i) => near(centres[i], mark.at * ratio + 0.5, 0.06, `${name}: tick ${i}`));

  // Lengths: the ink of each tick between the edge line and a little past its end (not as far as
  // a label, which sits over the labelled ticks).
  for (const mark of marks) {
    const tick = mark.length * ratio;
    const reach = Math.floor((mark.label ? mark.length - 8 : mark.length + 1.5) * ratio);
    const start = Math.floor(mark.at * ratio);
    let area;
    let expected;
    if (side === 'near') {
      area = inkArea(s, start - 1, start + 3, 1, reach, fullAlpha[unit]);
      expected = Math.min(tick, reach) - 1;
    } else {
      const end = Math.floor(across) - 1;
      const from = Math.ceil(across - reach);
      area = inkArea(s, start - 1, start + 3, from, end, fullAlpha[unit]);
      expected = end - Math.max(from, across - tick);
    }
    near(area, expected, 0.3, `${name}: length of the tick at ${mark.at.toFixed(2)}`);
  }

  // Labels: groups of ink in a band of the glyphs, centred on their places.
  const base = compact ? 20 : 30;
  const longest = marks[0].length;
  const [d0, d1] = top ? [Math.max(base - 5, longest + 0.5), base - 0.5] : [base + 0.5, base + 5];
  const [a0, a1] = [fromEdge(d0 * ratio), fromEdge(d1 * ratio)].sort((p, q) => p - q);
  const groups = inkGroups(s, Math.ceil(a0), Math.floor(a1), 8 * ratio).filter((g) => g.centre < (length - 16) * ratio);
  const labels = marks.filter((mark) => mark.label && mark.labelAt < length - 16);
  assert.equal(groups.length, labels.length, `${name}: number of labels`);
  labels.forEach((mark, i) =>
    near(groups[i].centre, mark.labelAt * ratio, 1.5 * ratio, `${name}: label ${mark.label}`),
  );
  return all;
}

// The recorded labels of one scale, in order, with where they must stand on the screen.
function checkLabels(recorded, marks, place, unit, ratio, name) {
  const expected = marks.filter((mark) => mark.label).map((mark) => ({ text: mark.label, ...place(mark.labelAt) }));
  assert.deepEqual(
    recorded.map((l) => l.text),
    expected.map((l) => l.text),
    `${name}: label texts`,
  );
  recorded.forEach((label, i) => {
    near(label.x, expected[i].x * ratio, 1e-6, `${name}: x of ${label.text}`);
    near(label.y, expected[i].y * ratio, 1e-6, `${name}: y of ${label.text}`);
    assert.equal(label.fill, colours[unit], `${name}: colour of ${label.text}`);
    assert.equal(label.align, 'center');
    assert.equal(label.baseline, 'alphabetic');
    assert.match(label.font, /^8px "?Segoe UI Variable"?, sans-serif$/);
  });
}

describe('scales', () => {
  // Top: centimetres, bottom: pixels (the stored defaults), at each ratio, full and compact.
  const horizontal = [];
  for (const ratio of RATIOS) {
    for (const thickness of [90, 80]) {
      const ppi = { 1: 96, 1.25: 150, 1.5: 110, 2: 200 }[ratio];
      horizontal.push({ ratio, thickness, ppi });
    }
  }
  for (const { ratio, thickness, ppi } of horizontal) {
    test(`horizontal at ratio ${ratio}, ${thickness} thick, ${ppi} ppi: centimetres on top, pixels below`, async () => {
      const length = 820;
      const app = await openRuler({
        ratio,
        record: { ruler_length: length, ruler_thickness: thickness, ruler_ppi: ppi },
      });
      try {
        const s = strip(await readCanvas(app.page), false);
        assert.equal(s.length, Math.round(length * ratio));
        assert.equal(s.thickness, Math.round(thickness * ratio));
        const common = { length, thickness, ratio, ppi };
        const top = checkScale(s, { ...common, side: 'near', top: true, unit: 'cm' }, 'top');
        const bottom = checkScale(s, { ...common, side: 'far', top: false, unit: 'px' }, 'bottom');

        const base = thickness < 90 ? 20 : 30;
        const { labels, strokes } = await recordDrawing(app);
        const split = top.filter((m) => m.label).length;
        checkLabels(labels.slice(0, split), top, (at) => ({ x: at, y: base }), 'cm', ratio, 'top');
        checkLabels(labels.slice(split), bottom, (at) => ({ x: at, y: thickness - base }), 'px', ratio, 'bottom');
        assert.deepEqual(
          strokes.map((stroke) => stroke.colour),
          [colours.cm, colours.px],
        );
        for (const stroke of strokes) near(stroke.width, 1 / ratio, 1e-6, 'line width');
        assert.deepEqual(app.pageErrors, []);
      } finally {
        await app.close();
      }
    });
  }

  test('the centimetre scale follows the density: 37.8 page pixels at ratio 1, 18.9 at ratio 2', async () => {
    for (const [ratio, step] of [
      [1, 37.8],
      [2, 18.9],
    ]) {
      const app = await openRuler({ ratio, record: { ruler_ppi: 96 } });
      try {
        const { labels } = await recordDrawing(app);
        const one = labels.find((l) => l.text === '1' && l.fill === colours.cm);
        near(one.x / ratio, step, 0.01, `ratio ${ratio}`);
      } finally {
        await app.close();
      }
    }
  });

  // A vertical ruler turns the strip a quarter clockwise: the first unit lies along the left edge,
  // the second along the right one, and values grow downwards.
  for (const { ratio, thickness, ppi, units } of [
    { ratio: 1.5, thickness: 126, ppi: 96, units: ['cm', 'px'] },
    { ratio: 1.25, thickness: 78, ppi: 96, units: ['px', 'cm'] },
    { ratio: 2, thickness: 90, ppi: 130, units: ['cm', 'px'] },
    { ratio: 1, thickness: 80, ppi: 96, units: ['px', 'cm'] },
  ]) {
    test(`vertical at ratio ${ratio}, ${thickness} thick: ${units[0]} on the left, ${units[1]} on the right`, async () => {
      const length = 820;
      const app = await openRuler({
        ratio,
        record: {
          ruler_horizontal: false,
          ruler_length: length,
          ruler_thickness: thickness,
          ruler_ppi: ppi,
          ruler_top_unit: units[0],
          ruler_bottom_unit: units[1],
        },
      });
      try {
        assert.equal(await app.page.evaluate(() => document.body.classList.contains('vertical')), true);
        const s = strip(await readCanvas(app.page), true);
        const common = { length, thickness, ratio, ppi };
        const left = checkScale(s, { ...common, side: 'near', top: false, unit: units[0] }, 'left');
        const right = checkScale(s, { ...common, side: 'far', top: true, unit: units[1] }, 'right');

        const base = thickness < 90 ? 20 : 30;
        const { labels } = await recordDrawing(app);
        const split = left.filter((m) => m.label).length;
        checkLabels(labels.slice(0, split), left, (at) => ({ x: base, y: at }), units[0], ratio, 'left');
        checkLabels(labels.slice(split), right, (at) => ({ x: thickness - base, y: at }), units[1], ratio, 'right');
      } finally {
        await app.close();
      }
    });
  }

  test('the same unit on both edges draws one scale, mirrored', async () => {
    for (const unit of ['px', 'cm']) {
      const ratio = 1.5;
      const app = await openRuler({
        ratio,
        record: { ruler_thickness: 90, ruler_top_unit: unit, ruler_bottom_unit: unit },
      });
      try {
        const s = strip(await readCanvas(app.page), false);
        const across = s.thickness;
        assert.equal(across, 135);
        let differences = 0;
        let inked = 0;
        // The tick zone of each edge (the labels are not mirrored glyph by glyph).
        for (let along = 0; along < s.length; along += 1) {
          for (let y = 0; y < 24 * ratio; y += 1) {
            const a = s.at(along, y);
            const b = s.at(along, across - 1 - y);
            if (a > 0) inked += 1;
            if (Math.abs(a - b) > 2) differences += 1;
          }
        }
        assert.ok(inked > 1000, `${unit}: the scale is drawn`);
        assert.equal(differences, 0, unit);
      } finally {
        await app.close();
      }
    }
  });

  test('an empty unit is centimetres on the first edge and pixels on the second; any other is centimetres', async () => {
    const cases = [
      { top: '', bottom: '', expected: ['cm', 'px'] },
      { top: 'px', bottom: 'mm', expected: ['px', 'cm'] },
      { top: 'PX', bottom: 'px', expected: ['cm', 'px'] },
    ];
    for (const { top, bottom, expected } of cases) {
      const app = await openRuler({ record: { ruler_top_unit: top, ruler_bottom_unit: bottom } });
      try {
        const { strokes } = await recordDrawing(app);
        assert.deepEqual(
          strokes.map((stroke) => stroke.colour),
          expected.map((unit) => colours[unit]),
          `${top} / ${bottom}`,
        );
      } finally {
        await app.close();
      }
    }
  });

  test('nothing is drawn until the settings arrive, and nothing when they fail', async () => {
    const blank = (app) =>
      app.page.evaluate(() => {
        const canvas = document.getElementById('scale');
        return canvas
          .getContext('2d')
          .getImageData(0, 0, canvas.width, canvas.height)
          .data.every((v) => v === 0);
      });
    const held = await openRuler({ answers: { get_settings: { hold: true } }, wait: false });
    try {
      await held.page.mouse.move(200, 40);
      assert.equal(await blank(held), true);
      assert.equal(await held.page.locator('#measure-readout').isHidden(), true);
      await held.release('get_settings', { value: held.settings });
      await drawn(held);
      assert.equal(await blank(held), false);
      assert.equal(await held.page.evaluate(() => document.documentElement.lang), 'en');
    } finally {
      await held.close();
    }
    const failed = await openRuler({ answers: { get_settings: { error: 'Settings are locked' } }, wait: false });
    try {
      await failed.page.mouse.move(200, 40);
      await failed.page.setViewportSize({ width: 700, height: 90 });
      await failed.page.waitForFunction(() => innerWidth === 700);
      assert.equal(await blank(failed), true);
      assert.equal(await failed.page.locator('#measure-readout').isHidden(), true);
      assert.equal(await failed.page.evaluate(() => document.documentElement.lang), 'nl');
      assert.deepEqual(failed.pageErrors, []);
    } finally {
      await failed.close();
    }
  });

  // A hand-edited file can hold any density: it is read as the panel would have stored it
  // (40 to 400, 96 for a value that is not a number), so the scale stays finite.
  const hostile = [
    { ppi: 0, used: 40 },
    { ppi: -96, used: 40 },
    { ppi: 1e-9, used: 40 },
    { ppi: 5e-324, used: 40 },
    { ppi: 39.9, used: 40 },
    { ppi: 1e308, used: 400 },
    { ppi: null, used: 96 },
    { ppi: '96', used: 96 },
    { ppi: undefined, used: 96 },
  ];
  test('a hostile density keeps the scale finite and the page responsive', { timeout: 120000 }, async () => {
    for (const { ppi, used } of hostile) {
      const record = { ruler_top_unit: 'cm', ruler_bottom_unit: 'cm', ruler_ppi: ppi };
      const app = await openRuler({ record });
      try {
        const name = `ppi ${JSON.stringify(ppi)}`;
        if (ppi === undefined) assert.equal(await app.page.evaluate(() => 'ruler_ppi' in settings), false);
        const { labels } = await recordDrawing(app);
        const count = Math.floor(820 / (used / 2.54)) + 1;
        assert.equal(labels.length, 2 * count, name);
        assert.ok(
          labels.every((l) => Number.isFinite(l.x) && Number.isFinite(l.y)),
          name,
        );
        await app.page.mouse.move(200, 40);
        assert.equal(
          await app.page.locator('#measure-readout span').textContent(),
          `${((200 / used) * 2.54).toFixed(2)} cm`,
          name,
        );
        assert.deepEqual(app.pageErrors, [], name);
      } finally {
        await app.close();
      }
    }
  });
});

describe('readout', () => {
  const readout = (app) =>
    app.page.evaluate(() => {
      const element = document.getElementById('measure-readout');
      const box = element.getBoundingClientRect();
      return {
        hidden: element.hidden,
        pixels: element.querySelector('strong').textContent,
        centimetres: element.querySelector('span').textContent,
        x: box.left + box.width / 2,
        y: box.top + box.height / 2,
      };
    });

  test('it counts physical pixels from the start and their centimetres, with two decimals', async () => {
    const cases = [
      { ratio: 1, ppi: 96, x: 0, pixels: '0 px', centimetres: '0.00 cm' },
      { ratio: 1.25, ppi: 96, x: 100, pixels: '125 px', centimetres: '3.31 cm' },
      { ratio: 1, ppi: 127, x: 25, pixels: '25 px', centimetres: '0.50 cm' },
      { ratio: 1.5, ppi: 96, x: 101, pixels: '152 px', centimetres: '4.02 cm' }, // 151.5 rounds up
      { ratio: 2, ppi: 200, x: 400, pixels: '800 px', centimetres: '10.16 cm' },
    ];
    for (const { ratio, ppi, x, pixels, centimetres } of cases) {
      const app = await openRuler({ ratio, record: { ruler_ppi: ppi } });
      try {
        const before = await readout(app);
        assert.deepEqual([before.hidden, before.pixels, before.centimetres], [true, '0 px', '0.00 cm']);
        await app.page.mouse.move(x, 30);
        const shown = await readout(app);
        assert.deepEqual(
          [shown.hidden, shown.pixels, shown.centimetres],
          [false, pixels, centimetres],
          `ratio ${ratio}, x ${x}`,
        );
      } finally {
        await app.close();
      }
    }
  });

  test('it stays 52 from the ends, across the middle, and hides when the pointer leaves', async () => {
    const app = await openRuler({ record: { ruler_length: 300, ruler_thickness: 90 } });
    try {
      for (const [x, centre] of [
        [0, 52],
        [10, 52],
        [52, 52],
        [150, 150],
        [247, 247],
        [290, 248],
        [299, 248],
      ]) {
        await app.page.mouse.move(x, 70);
        const shown = await readout(app);
        assert.deepEqual([shown.x, shown.y, shown.pixels], [centre, 45, `${x} px`], `x ${x}`);
      }
      await app.page.mouse.move(150, 95);
      assert.equal((await readout(app)).hidden, true);
      await app.page.mouse.move(150, 40);
      assert.equal((await readout(app)).hidden, false);
      // Onto the close button is still on the page.
      await app.page.hover('#close');
      assert.equal((await readout(app)).hidden, false);
    } finally {
      await app.close();
    }
  });

  test('on a vertical ruler it reads downwards, turned, centred across', async () => {
    const app = await openRuler({
      ratio: 1.25,
      record: { ruler_horizontal: false, ruler_length: 400, ruler_thickness: 100 },
    });
    try {
      for (const [y, centre] of [
        [5, 52],
        [200, 200],
        [390, 348],
      ]) {
        await app.page.mouse.move(20, y);
        const shown = await readout(app);
        assert.deepEqual([shown.x, shown.y, shown.pixels], [50, centre, `${Math.round(y * 1.25)} px`], `y ${y}`);
      }
      const turned = await app.page.locator('#measure-readout').evaluate((el) => getComputedStyle(el).transform);
      assert.match(turned, /^matrix\(0, 1, -1, 0,/);
    } finally {
      await app.close();
    }
  });

  test('a window narrower than 104 keeps the readout centre at 52', async () => {
    const app = await openRuler({ viewport: { width: 90, height: 60 } });
    try {
      await app.page.mouse.move(80, 30);
      const shown = await readout(app);
      assert.deepEqual([shown.x, shown.pixels], [52, '80 px']);
    } finally {
      await app.close();
    }
  });
});

describe('window', () => {
  test('resizing redraws at once and stores the size once, 220 ms after the last resize', async () => {
    const answered = settingsRecord({ ruler_length: 1000, ruler_thickness: 100, ruler_ppi: 200 });
    const app = await openRuler({ ratio: 1.25, answers: { remember_ruler_size: { value: answered } } });
    try {
      // A paused clock: only runFor moves it, however slow the machine is.
      await app.page.clock.install();
      await app.page.clock.pauseAt(await app.page.evaluate(() => Date.now() + 1000));
      for (const [width, height] of [
        [830, 78],
        [860, 80],
        [900, 90],
        [1000, 100],
      ]) {
        await app.page.setViewportSize({ width, height });
        await drawn(app);
        assert.equal(await app.page.evaluate(() => document.getElementById('scale').width), Math.round(width * 1.25));
        await app.page.clock.runFor(200);
      }
      assert.deepEqual(await app.calls('remember_ruler_size'), []);
      await app.page.clock.runFor(19);
      assert.deepEqual(await app.calls('remember_ruler_size'), []);
      await app.page.clock.runFor(1);
      const calls = await app.waitForCall('remember_ruler_size');
      assert.deepEqual(
        calls.map((c) => c.args),
        [{ width: 1000, height: 100 }],
      );

      // The answer is kept without drawing again; the next resize draws with it.
      const before = await readCanvas(app.page);
      await app.page.waitForFunction(() => settings.ruler_ppi === 200);
      const after = await readCanvas(app.page);
      assert.equal(Buffer.compare(before.alpha, after.alpha), 0);
      await app.page.clock.runFor(1000);
      assert.equal((await app.calls('remember_ruler_size')).length, 1);
      await app.page.setViewportSize({ width: 1000, height: 101 });
      await drawn(app);
      const { labels } = await recordDrawing(app);
      assert.equal(labels.filter((l) => l.fill === colours.cm).length, Math.floor(1000 / (200 / 2.54 / 1.25)) + 1);
    } finally {
      await app.close();
    }
  });

  test('a refused size keeps the settings the page had', async () => {
    const app = await openRuler({ answers: { remember_ruler_size: { error: 'Permission denied (os error 13)' } } });
    try {
      await app.page.clock.install();
      await app.page.clock.pauseAt(await app.page.evaluate(() => Date.now() + 1000));
      await app.page.setViewportSize({ width: 700, height: 78 });
      await drawn(app);
      await app.page.clock.runFor(220);
      await app.waitForCall('remember_ruler_size');
      assert.equal(await app.page.evaluate(() => settings.ruler_length), 820);
      assert.deepEqual(app.pageErrors, []);
    } finally {
      await app.close();
    }
  });

  test('a right click anywhere opens the panel at the click position, without the page menu', async () => {
    for (const vertical of [false, true]) {
      const app = await openRuler({
        ratio: 1.5,
        record: { ruler_horizontal: !vertical, ruler_length: 820, ruler_thickness: 126 },
      });
      try {
        await app.page.evaluate(() => {
          window.seenMenus = [];
          window.addEventListener('contextmenu', (event) =>
            window.seenMenus.push({ x: event.clientX, y: event.clientY, prevented: event.defaultPrevented }),
          );
        });
        const points = vertical
          ? [
              [33, 417],
              [60, 20],
              [10, 800],
            ]
          : [
              [417, 33],
              [800, 20],
              [160, 63],
            ];
        for (const [x, y] of points) await app.page.mouse.click(x, y, { button: 'right' });
        const calls = await app.waitForCall('show_ruler_settings', points.length);
        const seen = await app.page.evaluate(() => window.seenMenus);
        assert.deepEqual(
          calls.map((c) => c.args),
          seen.map(({ x, y }) => ({ x, y })),
        );
        assert.deepEqual(
          seen.map(({ x, y }) => [x, y]),
          points,
        );
        assert.ok(seen.every((menu) => menu.prevented));
        assert.deepEqual(await app.calls('close_window'), []);
      } finally {
        await app.close();
      }
    }
  });

  test('the close button and Escape close the ruler, then show the main window', async () => {
    for (const how of ['button', 'Escape']) {
      const app = await openRuler();
      try {
        await app.page.evaluate(() => {
          window.clicksSeen = 0;
          document.addEventListener('click', () => {
            window.clicksSeen += 1;
          });
        });
        if (how === 'button') await app.page.click('#close');
        else await app.page.keyboard.press('Escape');
        await app.waitForCall('reopen_main');
        const calls = (await app.calls()).filter((c) => c.name !== 'get_settings');
        assert.deepEqual(
          calls.map((c) => [c.name, c.args]),
          [
            ['close_window', { label: 'ruler', reopenMain: true }],
            ['reopen_main', {}],
          ],
          how,
        );
        assert.equal(await app.page.evaluate(() => window.clicksSeen), 0, `${how}: the click stays on the button`);
      } finally {
        await app.close();
      }
    }
  });

  test('when closing fails the main window is not shown, and closing can be tried again', async () => {
    const app = await openRuler({ answers: { close_window: [{ error: 'Window is busy' }, { value: null }] } });
    try {
      await app.page.keyboard.press('Escape');
      await app.waitForCall('close_window');
      await app.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
      assert.deepEqual(await app.calls('reopen_main'), []);
      await app.page.click('#close');
      await app.waitForCall('reopen_main');
      assert.equal((await app.calls('close_window')).length, 2);
      assert.deepEqual(app.pageErrors, []);
    } finally {
      await app.close();
    }
  });

  test('the brand and grip show on a ruler wider than 600 and hide on a narrower one', async () => {
    const app = await openRuler({ record: { ruler_length: 601 } });
    try {
      const shown = () =>
        app.page.evaluate(() =>
          ['.ruler-brand', '.ruler-grip'].map((s) => getComputedStyle(document.querySelector(s)).display !== 'none'),
        );
      assert.deepEqual(await shown(), [true, true]);
      await app.page.setViewportSize({ width: 600, height: 78 });
      await app.page.waitForFunction(() => innerWidth === 600);
      assert.deepEqual(await shown(), [false, false]);
    } finally {
      await app.close();
    }
  });
});

describe('screenshots', () => {
  for (const language of ['en', 'nl']) {
    test(`horizontal and vertical ruler (${language})`, async () => {
      for (const [name, record, ratio, pointer] of [
        ['horizontal', {}, 1, [300, 40]],
        ['horizontal-2x', { ruler_thickness: 126 }, 2, [451, 60]],
        ['vertical', { ruler_horizontal: false, ruler_thickness: 126, ruler_length: 700 }, 1, [60, 333]],
      ]) {
        const app = await openRuler({ ratio, record: { language, ...record } });
        try {
          await app.page.waitForFunction((l) => document.documentElement.lang === l, language);
          await app.page.mouse.move(...pointer);
          await app.screenshot(`ruler-${name}-${language}`);
          assert.deepEqual(app.pageErrors, []);
          assert.deepEqual(app.consoleErrors, []);
        } finally {
          await app.close();
        }
      }
    });
  }
});
