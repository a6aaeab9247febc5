// The translation table shared by all five pages.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { launchPages, repoRoot } = require('./harness');

const source = fs.readFileSync(path.join(repoRoot, 'src', 'i18n.js'), 'utf8');

// Every key the pages use, by page.
const pageKeys = {
  main: [
    'capture_tools',
    'capture',
    'precision',
    'intro',
    'screenshots',
    'region',
    'region_sub',
    'fixed_region',
    'fixed_sub',
    'window',
    'window_sub',
    'fullscreen',
    'fullscreen_sub',
    'utilities',
    'color_picker',
    'color_sub',
    'magnifier_sub',
    'ruler_sub',
    'tray_ready',
    'preferences',
    'settings',
    'file_format',
    'format_sub',
    'language',
    'language_sub',
    'sound',
    'sound_sub',
    'startup',
    'startup_sub',
    'keyboard_shortcuts',
    'shortcut_help',
    'open_folder',
    'shutter',
    'soft_pop',
    'off',
    'listening',
    'shortcut_saved',
    'autostart_on',
    'autostart_off',
  ],
  overlay: [
    'select_region',
    'select_region_hint',
    'right_click',
    'right_click_hint',
    'cancel',
    'capture_action',
    'dimension',
    'width',
    'height',
    'apply_size',
    'common',
    'square',
    'social_square',
    'social_card',
    'region_start',
    'region_end',
    'window_hint',
    'choose_color',
    'color_hint',
    'chosen_color',
    'copy',
    'pick_again',
    'done',
    'copied',
    'magnifier_hint',
    'zoom_help',
  ],
  preview: [
    'preview',
    'preview_loading',
    'export',
    'capture_ready',
    'preview_intro',
    'dimensions_label',
    'estimated_size',
    'storage',
    'direct_save',
    'save_as',
    'copy_image',
    'saved',
    'new_region',
    'save_dialog_open',
    'image_saved',
    'image_copied',
  ],
  rulerSettings: [
    'ruler_settings',
    'horizontal',
    'vertical',
    'calibration',
    'pixels_per_inch',
    'apply',
    'ruler_tip',
    'scale_labels',
    'top_edge',
    'bottom_edge',
    'pixels',
    'centimeters',
  ],
};
const allKeys = Object.values(pageKeys).flat();

// Texts fixed for both languages.
const fixedTexts = {
  region: ['Region', 'Regio'],
  fixed_region: ['Fixed region', 'Vaste regio'],
  window: ['Window', 'Venster'],
  fullscreen: ['Fullscreen', 'Volledig scherm'],
  color_picker: ['Color Picker', 'Kleurkiezer'],
  file_format: ['File format', 'Bestandsformaat'],
  region_sub: ['Two clicks, corner to corner', 'Twee klikken, hoek tot hoek'],
  fixed_sub: ['Right-click for exact dimensions', 'Rechtsklik voor exacte afmetingen'],
  shutter: ['DSLR shutter', 'Spiegelreflexsluiter'],
  soft_pop: ['Soft pop', 'Zachte pop'],
  off: ['Off', 'Uit'],
  shortcut_help: [
    'Click a shortcut, then press your new key combination.',
    'Klik een sneltoets aan en druk daarna de nieuwe toetsencombinatie.',
  ],
  listening: ['Press keys…', 'Druk toetsen…'],
  shortcut_saved: ['Shortcut updated', 'Sneltoets bijgewerkt'],
  autostart_on: ['Start with Windows enabled', 'Start met Windows is ingeschakeld'],
  autostart_off: ['Start with Windows disabled', 'Start met Windows is uitgeschakeld'],
  select_region_hint: [
    'Drag or resize — right-click to set exact dimensions',
    'Sleep of schaal — rechtsklik voor exacte afmetingen',
  ],
  right_click: ['RIGHT-CLICK', 'RECHTSKLIK'],
  right_click_hint: ['for exact dimensions', 'voor exacte afmetingen'],
  region_start: ['Click once to set the start point', 'Klik één keer voor het beginpunt'],
  region_end: ['Start point set — click the end point', 'Beginpunt staat vast — klik nu het eindpunt'],
  window_hint: ['Point at a window and click to capture', 'Wijs een venster aan en klik om het vast te leggen'],
  color_hint: ['Move to a pixel and click to lock it', 'Beweeg naar een pixel en klik om vast te zetten'],
  magnifier_hint: [
    'Move to inspect · click or scroll to change zoom',
    'Beweeg om te inspecteren · klik of scroll om te zoomen',
  ],
  zoom_help: ['SCROLL OR CLICK TO ZOOM', 'SCROLL OF KLIK OM TE ZOOMEN'],
  copied: ['copied', 'gekopieerd'],
  preview_loading: ['Loading preview…', 'Voorbeeld laden…'],
  save_dialog_open: [
    'The save dialog is still open — close that first',
    'Het opslagvenster staat nog open — sluit dat eerst',
  ],
  image_saved: ['Capture saved', 'Opname opgeslagen'],
  image_copied: ['Image copied', 'Afbeelding gekopieerd'],
  ruler_settings: ['PIXEL RULER SETTINGS', 'PIXEL RULER-INSTELLINGEN'],
  top_edge: ['TOP', 'BOVEN'],
  bottom_edge: ['BOTTOM', 'ONDER'],
  ruler_tip: [
    'Tip: right-click the ruler to open this menu. Drag the center grip to move it.',
    'Tip: rechtsklik op de lineaal voor dit menu. Sleep aan het midden om hem te verplaatsen.',
  ],
  social_square: ['Social square', 'Social square'],
  social_card: ['Social card', 'Social card'],
  pixels_per_inch: ['pixels per inch', 'pixels per inch'],
  pixels: ['Pixels', 'Pixels'],
  centimeters: ['Centimeters', 'Centimeters'],
};
// HTML texts that the other pages show before their language is applied.
const htmlTexts = {
  apply_size: 'Apply size',
  pick_again: 'Pick again',
  direct_save: 'Save',
  save_as: 'Save as…',
  horizontal: 'Horizontal',
  vertical: 'Vertical',
  scale_labels: 'SCALE LABELS',
  calibration: 'DISPLAY CALIBRATION',
  apply: 'Apply',
};

let pages;
before(async () => {
  pages = await launchPages();
});
after(async () => {
  await pages?.close();
});

const openFixture = () => pages.open('__fixtures/i18n.html');

// Both tables as written in the file: the key lists in order. Each table ends at the first line
// that closes an object, before the helpers that follow the tables.
function tableKeys() {
  const table = (name) => new RegExp(`^\\s*${name}: \\{$([\\s\\S]*?)^\\s*\\},?$`, 'm').exec(source)[1];
  const keys = (block) => [...block.matchAll(/^\s+([a-z_]+): ['"]/gm)].map((m) => m[1]);
  return { en: keys(table('en')), nl: keys(table('nl')) };
}

test('both tables hold exactly the 93 keys of the pages, none twice', () => {
  const { en, nl } = tableKeys();
  assert.equal(allKeys.length, 93);
  assert.deepEqual([...en].sort(), [...allKeys].sort());
  assert.deepEqual([...nl].sort(), [...allKeys].sort());
});

test('every key has its own text in both languages, the fixed ones exactly', async () => {
  const app = await openFixture();
  try {
    const texts = await app.page.evaluate((keys) => {
      const en = keys.map((k) => I18N.t(k));
      I18N.apply('nl');
      return { en, nl: keys.map((k) => I18N.t(k)) };
    }, allKeys);
    allKeys.forEach((key, i) => {
      const [en, nl] = [texts.en[i], texts.nl[i]];
      // "copied" is the one key whose English text is the key itself.
      assert.ok(en && (en !== key || fixedTexts[key]), `English ${key} is missing`);
      assert.ok(nl && (nl !== key || fixedTexts[key]), `Dutch ${key} is missing`);
      if (fixedTexts[key]) assert.deepEqual([en, nl], fixedTexts[key], key);
      else assert.notEqual(nl, en, `Dutch ${key} is still English`);
      if (htmlTexts[key]) assert.equal(en, htmlTexts[key], key);
      assert.equal(en, en.trim(), `English ${key} has surrounding blanks`);
      assert.equal(nl, nl.trim(), `Dutch ${key} has surrounding blanks`);
    });
  } finally {
    await app.close();
  }
});

test('apply gives Dutch only for exactly "nl"', async () => {
  const app = await openFixture();
  try {
    const results = await app.page.evaluate(() => {
      const run = (...args) => {
        const code = I18N.apply(...args);
        return {
          code,
          lang: document.documentElement.lang,
          title: document.querySelector('h1').textContent,
          language: I18N.language(),
        };
      };
      return {
        nl: run('nl'),
        NL: run('NL'),
        de: run('de'),
        empty: run(''),
        none: run(),
        spaced: run(' nl'),
        nullCode: run(null),
        object: run({ toString: () => 'nl' }),
      };
    });
    assert.deepEqual(results.nl, { code: 'nl', lang: 'nl', title: 'Instellingen', language: 'nl' });
    for (const name of ['NL', 'de', 'empty', 'none', 'spaced', 'nullCode', 'object']) {
      assert.deepEqual(results[name], { code: 'en', lang: 'en', title: 'Settings', language: 'en' }, name);
    }
  } finally {
    await app.close();
  }
});

test('before apply the page keeps its HTML texts and t answers in English', async () => {
  const app = await openFixture();
  try {
    const state = await app.page.evaluate(() => ({
      lang: document.documentElement.lang,
      title: document.querySelector('h1').textContent,
      copied: I18N.t('copied'),
      language: I18N.language(),
      members: Object.keys(I18N).sort(),
    }));
    assert.deepEqual(state, {
      lang: 'xx',
      title: 'Built-in settings',
      copied: 'copied',
      language: 'en',
      members: ['apply', 't', 'language'].sort(),
    });
  } finally {
    await app.close();
  }
});

test('apply twice leaves the page wholly in the second language', async () => {
  const app = await openFixture();
  try {
    const texts = await app.page.evaluate(() => {
      I18N.apply('nl');
      I18N.apply('en');
      return Array.from(document.querySelectorAll('[data-i18n]'))
        .map((e) => e.textContent)
        .concat(document.documentElement.lang, document.querySelector('b').textContent);
    });
    // A key without a text shows the key itself; elements without a key are left alone.
    assert.deepEqual(texts, ['Settings', 'copied', 'no_such_key', 'en', 'fixed text']);
  } finally {
    await app.close();
  }
});

test('t falls back from Dutch to English to the key', async () => {
  // The real tables are complete, so the fallback is shown on a copy with gaps in Dutch.
  const gapped = source
    .replace(/^(\s+nl: \{[\s\S]*?)^\s+copied: 'gekopieerd',\n/m, '$1')
    .replace(/done: 'Klaar'/, "done: ''");
  assert.notEqual(gapped, source);
  const app = await pages.open('__fixtures/blank.html');
  try {
    await app.page.addScriptTag({ content: gapped });
    const answers = await app.page.evaluate(() => {
      I18N.apply('nl');
      const nl = ['copied', 'done', 'cancel', 'no_such_key', 'constructor', 'toString', '__proto__', ''].map((k) =>
        I18N.t(k),
      );
      I18N.apply('en');
      return { nl, en: ['no_such_key', 'constructor', 'hasOwnProperty'].map((k) => I18N.t(k)) };
    });
    assert.deepEqual(answers.nl, [
      'copied',
      'Done',
      'Annuleren',
      'no_such_key',
      'constructor',
      'toString',
      '__proto__',
      '',
    ]);
    assert.deepEqual(answers.en, ['no_such_key', 'constructor', 'hasOwnProperty']);
  } finally {
    await app.close();
  }
});
