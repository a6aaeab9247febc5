// The main window's page: launcher cards, settings controls and the shortcut recorder.
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { launchPages } = require('./harness');

let pages;
before(async () => {
  pages = await launchPages();
});
after(async () => {
  await pages?.close();
});

// Shortcuts differ from the defaults so that a card showing the wrong action's text is caught.
function settingsRecord(overrides = {}) {
  return {
    language: 'en',
    shortcuts: {
      region: 'Ctrl+Alt+1',
      fixed_region: 'Ctrl+Alt+2',
      window: 'Ctrl+Alt+3',
      fullscreen: 'Ctrl+Alt+4',
      color: 'Alt+Shift+C',
      magnifier: 'Alt+Shift+M',
      ruler: 'Win+R',
    },
    capture_sound: 'pop',
    selection_width: 440,
    selection_height: 440,
    format: 'webp',
    autostart: true,
    ruler_horizontal: true,
    ruler_length: 820,
    ruler_thickness: 78,
    ruler_ppi: 96,
    ruler_compacted: true,
    ruler_readout_fit: true,
    ruler_top_unit: 'cm',
    ruler_bottom_unit: 'px',
    last_save_dir: null,
    ...overrides,
  };
}

async function openMain(options = {}) {
  const answers = {
    get_settings: { value: settingsRecord() },
    app_version: { value: '2.1.0' },
    ...options.answers,
  };
  const app = await pages.open('index.html', { ...options, answers, waitForCall: 'app_version' });
  // The settings are reflected once the shortcut list is drawn.
  await app.page.waitForFunction(() => document.querySelector('#shortcut-list').childElementCount > 0);
  return app;
}

const text = (app, selector) => app.page.locator(selector).first().textContent();
const toast = (app) =>
  app.page.evaluate(() => {
    const element = document.querySelector('#toast');
    return {
      text: element.textContent,
      visible: element.classList.contains('visible'),
      error: element.classList.contains('error'),
    };
  });
const clearToast = (app) =>
  app.page.evaluate(() => {
    const element = document.querySelector('#toast');
    element.textContent = '';
    element.classList.remove('visible', 'error');
  });
const activeButtons = (app, attribute) =>
  app.page.evaluate(
    (attr) => Array.from(document.querySelectorAll(`[${attr}].active`)).map((b) => b.getAttribute(attr)),
    attribute,
  );

describe('launching', () => {
  test('each card and title-bar button sends its command', async () => {
    const app = await openMain({
      answers: {
        start_tool: { value: null },
        show_ruler: { value: null },
        open_save_folder: { value: null },
        minimize_main: { value: null },
        close_window: { value: null },
      },
    });
    try {
      const cases = [
        ['.tool-card:has([data-i18n="region"])', 'start_tool', { mode: 'variable' }],
        ['.tool-card:has([data-i18n="fixed_region"])', 'start_tool', { mode: 'region' }],
        ['.tool-card:has([data-i18n="window"])', 'start_tool', { mode: 'window' }],
        ['.tool-card:has([data-i18n="fullscreen"])', 'start_tool', { mode: 'full' }],
        ['.utility-card:has([data-i18n="color_picker"])', 'start_tool', { mode: 'color' }],
        ['.utility-card:has(strong:text-is("Magnifier"))', 'start_tool', { mode: 'magnifier' }],
        ['#ruler', 'show_ruler', {}],
        ['#minimize', 'minimize_main', {}],
        ['#close', 'close_window', { label: 'main' }],
      ];
      for (const [selector, name, args] of cases) {
        await app.clearCalls();
        await app.page.click(selector);
        const calls = await app.waitForCall(name);
        assert.deepEqual(
          calls.map((c) => c.args),
          [args],
          selector,
        );
      }
      await app.page.click('#settings-button');
      await app.clearCalls();
      await app.page.click('#open-folder');
      assert.deepEqual((await app.waitForCall('open_save_folder')).length, 1);
      assert.deepEqual(app.pageErrors, []);
    } finally {
      await app.close();
    }
  });

  test('each card shows the shortcut of its own action', async () => {
    const app = await openMain();
    try {
      const shown = await app.page.evaluate(() =>
        Array.from(document.querySelectorAll('.tool-card, .utility-card')).map((card) => [
          card.dataset.tool || card.id,
          card.querySelector('kbd').dataset.shortcut,
          card.querySelector('kbd').textContent,
        ]),
      );
      assert.deepEqual(shown, [
        ['variable', 'region', 'Ctrl+Alt+1'],
        ['region', 'fixed_region', 'Ctrl+Alt+2'],
        ['window', 'window', 'Ctrl+Alt+3'],
        ['full', 'fullscreen', 'Ctrl+Alt+4'],
        ['color', 'color', 'Alt+Shift+C'],
        ['magnifier', 'magnifier', 'Alt+Shift+M'],
        ['ruler', 'ruler', 'Win+R'],
      ]);
    } finally {
      await app.close();
    }
  });

  test('a shortcut missing from the settings leaves its kbd and list entry empty', async () => {
    const record = settingsRecord();
    delete record.shortcuts.window;
    const app = await openMain({ answers: { get_settings: { value: record } } });
    try {
      assert.equal(await text(app, 'kbd[data-shortcut="window"]'), '');
      assert.equal(await text(app, 'kbd[data-shortcut="fullscreen"]'), 'Ctrl+Alt+4');
      assert.equal(await text(app, '[data-record-action="window"]'), '');
      assert.equal(await text(app, '[data-record-action="region"]'), 'Ctrl+Alt+1');
    } finally {
      await app.close();
    }
  });
});

describe('loading', () => {
  test('the settings and the version are asked for together', async () => {
    const app = await pages.open('index.html', {
      answers: { get_settings: { hold: true }, app_version: { value: '3.0.1' } },
      waitForCall: 'app_version',
    });
    try {
      assert.deepEqual((await app.calls()).map((c) => c.name).sort(), ['app_version', 'get_settings']);
      await app.page.waitForFunction(() => document.querySelector('#app-version').textContent === 'v3.0.1');
      assert.equal(await app.page.evaluate(() => document.querySelector('#shortcut-list').childElementCount), 0);
      await app.release('get_settings', { value: settingsRecord({ language: 'nl' }) });
      await app.page.waitForFunction(() => document.querySelector('#shortcut-list').childElementCount === 7);
      assert.equal(await text(app, '.tool-card [data-i18n="region"]'), 'Regio');
    } finally {
      await app.close();
    }
  });

  test('refused settings and version keep the built-in texts; the page still works', async () => {
    const app = await pages.open('index.html', {
      answers: {
        get_settings: { error: 'Settings are locked' },
        app_version: { error: 'no version' },
        start_tool: { value: null },
      },
      waitForCall: 'app_version',
    });
    try {
      await app.page.waitForFunction(() => document.querySelector('#toast').classList.contains('error'));
      const page = await app.page.evaluate(() => ({
        lang: document.documentElement.lang,
        version: document.querySelector('#app-version').textContent,
        kbd: document.querySelector('kbd[data-shortcut="region"]').textContent,
        list: document.querySelector('#shortcut-list').childElementCount,
        active: document.querySelectorAll('.active').length,
        // Built-in text against the English table, key by key.
        texts: Array.from(document.querySelectorAll('[data-i18n]')).map((e) => [
          e.dataset.i18n,
          e.textContent,
          I18N.t(e.dataset.i18n),
        ]),
      }));
      assert.equal(page.lang, 'nl');
      assert.equal(page.version, 'v2.0.29');
      assert.equal(page.kbd, 'Ctrl+Shift+1');
      assert.equal(page.list, 0);
      assert.equal(page.active, 0);
      const differing = page.texts.filter(([, shown, table]) => shown !== table);
      assert.deepEqual(differing, [
        ['fixed_sub', 'Remembered size and presets', 'Right-click for exact dimensions'],
        ['shutter', 'Camera shutter', 'DSLR shutter'],
      ]);
      assert.ok(page.texts.length >= 37, `only ${page.texts.length} keyed elements`);

      await app.page.click('.tool-card.featured');
      assert.deepEqual((await app.waitForCall('start_tool'))[0].args, { mode: 'variable' });
      assert.deepEqual(app.pageErrors, []);
    } finally {
      await app.close();
    }
  });

  test('a refused command shows its text unchanged in an error toast', async () => {
    const app = await openMain({ answers: { start_tool: { error: 'Display is not available (os error 6)' } } });
    try {
      await app.page.click('.tool-card.featured');
      await app.page.waitForFunction(() => document.querySelector('#toast').classList.contains('visible'));
      assert.deepEqual(await toast(app), { text: 'Display is not available (os error 6)', visible: true, error: true });
      assert.deepEqual(app.pageErrors, []);
    } finally {
      await app.close();
    }
  });

  test('the toast hides 2,600 ms after the newest message', async () => {
    const app = await openMain({
      answers: { set_autostart: { value: settingsRecord({ autostart: false }) }, start_tool: { error: 'busy' } },
    });
    try {
      // A paused clock: only runFor moves it, however slow the machine is.
      await app.page.clock.install();
      await app.page.clock.pauseAt(await app.page.evaluate(() => Date.now() + 1000));
      await app.page.click('#settings-button');
      await app.page.click('.switch');
      await app.page.waitForFunction(
        () => document.querySelector('#toast').textContent === 'Start with Windows disabled',
      );
      assert.equal((await toast(app)).error, false);
      await app.page.clock.runFor(2000);
      await app.page.click('#settings-close');
      await app.page.click('.tool-card.featured');
      await app.page.waitForFunction(() => document.querySelector('#toast').textContent === 'busy');
      await app.page.clock.runFor(2500);
      assert.deepEqual(await toast(app), { text: 'busy', visible: true, error: true });
      await app.page.clock.runFor(150);
      assert.equal((await toast(app)).visible, false);
    } finally {
      await app.close();
    }
  });
});

describe('settings', () => {
  test('panels open and close; Escape closes both when nothing is recorded', async () => {
    const app = await openMain();
    try {
      const hidden = () =>
        app.page.evaluate(() => [
          document.querySelector('#settings-panel').hidden,
          document.querySelector('#shortcuts-panel').hidden,
        ]);
      assert.deepEqual(await hidden(), [true, true]);
      await app.page.click('#settings-button');
      assert.deepEqual(await hidden(), [false, true]);
      await app.page.click('#settings-close');
      assert.deepEqual(await hidden(), [true, true]);
      await app.page.click('#settings-button');
      await app.page.click('#shortcuts-open');
      assert.deepEqual(await hidden(), [false, false]);
      await app.page.click('#shortcuts-close');
      assert.deepEqual(await hidden(), [false, true]);
      await app.page.click('#shortcuts-open');
      await app.page.keyboard.press('Escape');
      assert.deepEqual(await hidden(), [true, true]);
      assert.equal(await app.page.isVisible('#settings-panel'), false);
    } finally {
      await app.close();
    }
  });

  test('the controls reflect the stored settings', async () => {
    const app = await openMain({
      answers: {
        get_settings: {
          value: settingsRecord({ language: 'nl', format: 'bmp', autostart: false, capture_sound: 'off' }),
        },
      },
    });
    try {
      assert.deepEqual(await activeButtons(app, 'data-format'), ['bmp']);
      assert.deepEqual(await activeButtons(app, 'data-language'), ['nl']);
      assert.equal(await app.page.isChecked('#autostart'), false);
      assert.equal(await app.page.inputValue('#capture-sound'), 'off');
      assert.equal(await text(app, '#capture-sound option[value="off"]'), 'Uit');
    } finally {
      await app.close();
    }
  });

  test('format: the highlight follows the answer, and stays put when refused', async () => {
    const app = await openMain({
      answers: {
        set_format: [{ value: settingsRecord({ format: 'png' }) }, { error: 'Settings file is read-only' }],
      },
    });
    try {
      await app.page.click('#settings-button');
      // The core's answer decides, not the button clicked.
      await app.page.click('[data-format="bmp"]');
      assert.deepEqual((await app.waitForCall('set_format'))[0].args, { format: 'bmp' });
      await app.page.waitForFunction(() => document.querySelector('[data-format="png"]').classList.contains('active'));
      assert.deepEqual(await activeButtons(app, 'data-format'), ['png']);

      await app.page.click('[data-format="bmp"]');
      await app.page.waitForFunction(
        () => document.querySelector('#toast').textContent === 'Settings file is read-only',
      );
      assert.deepEqual(
        (await app.calls('set_format')).map((c) => c.args.format),
        ['bmp', 'bmp'],
      );
      assert.deepEqual(await activeButtons(app, 'data-format'), ['png']);
    } finally {
      await app.close();
    }
  });

  test('language and sound: a refusal keeps the old language highlight and the new sound choice', async () => {
    const app = await openMain({
      answers: {
        set_language: { error: 'Tray menu could not be rebuilt' },
        set_capture_sound: { error: 'Sound output is busy' },
      },
    });
    try {
      await app.page.click('#settings-button');
      await app.page.click('[data-language="nl"]');
      await app.page.waitForFunction(
        () => document.querySelector('#toast').textContent === 'Tray menu could not be rebuilt',
      );
      assert.deepEqual(await activeButtons(app, 'data-language'), ['en']);
      assert.equal(await app.page.evaluate(() => document.documentElement.lang), 'en');

      await app.page.selectOption('#capture-sound', 'shutter');
      assert.deepEqual((await app.waitForCall('set_capture_sound'))[0].args, { sound: 'shutter' });
      await app.page.waitForFunction(() => document.querySelector('#toast').textContent === 'Sound output is busy');
      assert.equal(await app.page.inputValue('#capture-sound'), 'shutter');
    } finally {
      await app.close();
    }
  });

  test('a language change redraws the page and the shortcut list in that language', async () => {
    const app = await openMain({ answers: { set_language: { value: settingsRecord({ language: 'nl' }) } } });
    try {
      const labels = () =>
        app.page.evaluate(() =>
          Array.from(document.querySelectorAll('.shortcut-entry span')).map((s) => s.textContent),
        );
      assert.deepEqual(await labels(), [
        'Region',
        'Fixed region',
        'Window',
        'Fullscreen',
        'Color Picker',
        'Magnifier',
        'Pixel Ruler',
      ]);
      await app.page.click('#settings-button');
      await app.page.click('[data-language="nl"]');
      assert.deepEqual((await app.waitForCall('set_language'))[0].args, { language: 'nl' });
      await app.page.waitForFunction(() => document.documentElement.lang === 'nl');
      assert.deepEqual(await labels(), [
        'Regio',
        'Vaste regio',
        'Venster',
        'Volledig scherm',
        'Kleurkiezer',
        'Magnifier',
        'Pixel Ruler',
      ]);
      assert.deepEqual(await activeButtons(app, 'data-language'), ['nl']);
      assert.equal(await text(app, '#settings-panel h2'), 'Instellingen');
      assert.equal(await text(app, '.utility-card:has(kbd[data-shortcut="magnifier"]) strong'), 'Magnifier');
    } finally {
      await app.close();
    }
  });

  test('autostart: accepted shows its toast, refused flips the switch back', async () => {
    const app = await openMain({
      answers: {
        set_autostart: [{ error: 'Access is denied. (os error 5)' }, { value: settingsRecord({ autostart: false }) }],
      },
    });
    try {
      await app.page.click('#settings-button');
      assert.equal(await app.page.isChecked('#autostart'), true);
      await app.page.click('.switch');
      assert.deepEqual((await app.waitForCall('set_autostart'))[0].args, { enabled: false });
      await app.page.waitForFunction(() => document.querySelector('#toast').classList.contains('error'));
      assert.equal(await app.page.isChecked('#autostart'), true);
      assert.deepEqual(await toast(app), { text: 'Access is denied. (os error 5)', visible: true, error: true });

      await app.page.click('.switch');
      await app.waitForCall('set_autostart', 2);
      await app.page.waitForFunction(
        () => document.querySelector('#toast').textContent === 'Start with Windows disabled',
      );
      assert.equal(await app.page.isChecked('#autostart'), false);
      assert.equal((await toast(app)).error, false);
    } finally {
      await app.close();
    }
  });
});

describe('shortcut recorder', () => {
  async function openRecorder(answers = {}) {
    const app = await openMain({ answers: { set_shortcut: { value: settingsRecord() }, ...answers } });
    await app.page.click('#settings-button');
    await app.page.click('#shortcuts-open');
    return app;
  }
  const entry = (app, action) => app.page.locator(`[data-record-action="${action}"]`);
  const isRecording = (app, action) => entry(app, action).evaluate((b) => b.classList.contains('recording'));
  // A key name for the test keyboard, or a KeyboardEvent's fields (and its `type`, keydown when
  // left out) for a key it cannot type or another engine's or layout's event: sent to the
  // focused element as that browser would.
  async function press(app, key) {
    if (typeof key === 'string') return app.page.keyboard.press(key);
    return app.page.evaluate(
      ({ type = 'keydown', ...init }) =>
        document.activeElement.dispatchEvent(new KeyboardEvent(type, { ...init, bubbles: true, cancelable: true })),
      key,
    );
  }

  test('valid combinations are sent in Ctrl, Alt, Shift, Win order with the key the user pressed', async () => {
    const app = await openRecorder();
    try {
      const cases = [
        [['Control+a'], 'Ctrl+A'],
        [['Shift+Control+Alt+KeyA'], 'Ctrl+Alt+Shift+A'],
        [['Control'], null], // a bare modifier only waits ...
        [['Control', 'Shift', 'Alt', 'Meta', 'Control+KeyB'], 'Ctrl+B'], // ... for the real key
        [['Meta+F5'], 'Win+F5'],
        [['Alt+Shift+F12'], 'Alt+Shift+F12'],
        [['Control+Alt+Digit7'], 'Ctrl+Alt+7'],
        [['Meta+Alt+z'], 'Alt+Win+Z'],
        // The key on the keyboard, not what Shift or the layout makes of it.
        [['Control+Shift+Digit1'], 'Ctrl+Shift+1'], // the key reads "!"
        [['Shift+Alt+Meta+KeyK'], 'Alt+Shift+Win+K'],
        [[{ key: '&', code: 'Digit1', ctrlKey: true }], 'Ctrl+1'], // AZERTY's digit row
        [[{ key: '(', code: 'Digit9', shiftKey: true, altKey: true }], 'Alt+Shift+9'],
        [[{ key: 'q', code: 'KeyA', ctrlKey: true }], 'Ctrl+Q'], // AZERTY's Q, where US has A
        [[{ key: 'M', code: 'Semicolon', ctrlKey: true, shiftKey: true }], 'Ctrl+Shift+M'], // AZERTY's M
        [[{ key: 'ф', code: 'KeyA', ctrlKey: true }], 'Ctrl+A'], // another script
        [[{ key: '€', code: 'KeyE', ctrlKey: true, altKey: true }], 'Ctrl+Alt+E'], // AltGr's symbol
        [[{ key: 'F7', code: 'F7', shiftKey: true }], 'Shift+F7'],
      ];
      let sent = 0;
      for (const [keys, expected] of cases) {
        await entry(app, 'fixed_region').click();
        assert.equal(await entry(app, 'fixed_region').textContent(), 'Press keys…');
        for (const key of keys) await press(app, key);
        const name = JSON.stringify(keys);
        if (expected === null) {
          assert.equal(await isRecording(app, 'fixed_region'), true, `${name} ended the recording`);
          assert.equal((await toast(app)).visible, false, `${name} showed a toast`);
          assert.equal((await app.calls('set_shortcut')).length, sent);
          await app.page.click('#shortcuts-close');
          await app.page.click('#shortcuts-open');
          continue;
        }
        sent += 1;
        const calls = await app.waitForCall('set_shortcut', sent);
        assert.deepEqual(calls[sent - 1].args, { action: 'fixed_region', shortcut: expected }, name);
        await app.page.waitForFunction(() => document.querySelector('#toast').textContent === 'Shortcut updated');
        await clearToast(app);
      }
    } finally {
      await app.close();
    }
  });

  test('refused keys show their toast and the recording goes on', async () => {
    const app = await openRecorder();
    try {
      const useKeys = 'Use A-Z, 0-9 or F1-F12';
      const cases = [
        ['KeyA', 'Add Ctrl, Alt, Shift or Win'],
        ['F5', 'Add Ctrl, Alt, Shift or Win'],
        [{ key: 'F13', ctrlKey: true }, useKeys], // beyond what the test keyboard can type
        ['Control+Space', useKeys],
        ['Control+Tab', useKeys],
        ['Escape', useKeys],
        ['Control+Enter', useKeys],
        ['Control+ArrowUp', useKeys],
        ['Control+Minus', useKeys],
        ['Control+Numpad1', useKeys], // the keypad's 1 is not the 1 key
        [{ key: '1', code: 'Numpad1', ctrlKey: true, shiftKey: true }, useKeys],
        [{ key: "'", code: 'Quote', ctrlKey: true }, useKeys],
        ['Space', useKeys],
      ];
      await entry(app, 'window').click();
      const focused = await app.page.evaluate(() => document.activeElement.dataset.recordAction);
      for (const [key, message] of cases) {
        await clearToast(app);
        await press(app, key);
        const name = JSON.stringify(key);
        assert.deepEqual(await toast(app), { text: message, visible: true, error: true }, name);
        assert.equal(await isRecording(app, 'window'), true, `${name} ended the recording`);
      }
      assert.equal(
        await app.page.evaluate(() => document.activeElement.dataset.recordAction),
        focused,
        'Tab moved the focus',
      );
      assert.equal(await app.page.isVisible('#shortcuts-panel'), true, 'Escape closed the panel');
      assert.equal((await app.calls('set_shortcut')).length, 0);

      await app.page.keyboard.press('Control+Shift+KeyW');
      assert.deepEqual((await app.waitForCall('set_shortcut'))[0].args, { action: 'window', shortcut: 'Ctrl+Shift+W' });
    } finally {
      await app.close();
    }
  });

  test('a Win key held counts where the engine sets no flag for it, until it is let go', async () => {
    const app = await openRecorder();
    try {
      let sent = 0;
      const recorded = async (expected) => {
        sent += 1;
        const calls = await app.waitForCall('set_shortcut', sent);
        assert.deepEqual(calls[sent - 1].args, { action: 'magnifier', shortcut: expected });
      };
      // WebKitGTK's events: the key is "Super", and the K pressed with it has no metaKey.
      await entry(app, 'magnifier').click();
      await press(app, { key: 'Super', code: 'OSLeft' });
      assert.equal((await toast(app)).visible, false, 'the Win key alone was refused');
      await press(app, { key: 'K', code: 'KeyK', altKey: true, shiftKey: true });
      await recorded('Alt+Shift+Win+K');

      await entry(app, 'magnifier').click();
      await press(app, { type: 'keyup', key: 'Super', code: 'OSLeft' });
      await press(app, { key: 'k', code: 'KeyK', altKey: true });
      await recorded('Alt+K');

      // Let go while another window had the keyboard.
      await entry(app, 'magnifier').click();
      await press(app, { key: 'Super', code: 'OSRight' });
      await app.page.evaluate(() => window.dispatchEvent(new Event('blur')));
      await press(app, { key: 'k', code: 'KeyK', ctrlKey: true });
      await recorded('Ctrl+K');
    } finally {
      await app.close();
    }
  });

  test('a saved shortcut redraws the list and the cards', async () => {
    const updated = settingsRecord();
    updated.shortcuts.window = 'Ctrl+Shift+W';
    const app = await openRecorder({ set_shortcut: { value: updated, delay: 100 } });
    try {
      await entry(app, 'window').click();
      await app.page.keyboard.press('Control+Shift+KeyW');
      await app.page.waitForFunction(() => document.querySelector('#toast').textContent === 'Shortcut updated');
      assert.equal(await entry(app, 'window').textContent(), 'Ctrl+Shift+W');
      assert.equal(await isRecording(app, 'window'), false);
      assert.equal(await text(app, 'kbd[data-shortcut="window"]'), 'Ctrl+Shift+W');
      // Once ended, keys are left alone.
      await clearToast(app);
      await app.page.keyboard.press('KeyQ');
      assert.equal((await toast(app)).visible, false);
      assert.equal((await app.calls('set_shortcut')).length, 1);
    } finally {
      await app.close();
    }
  });

  test("a refused shortcut ends the recording with the core's text", async () => {
    const app = await openRecorder({ set_shortcut: { error: 'That shortcut is already assigned' } });
    try {
      await entry(app, 'color').click();
      await app.page.keyboard.press('Control+Alt+KeyR');
      await app.page.waitForFunction(
        () => document.querySelector('#toast').textContent === 'That shortcut is already assigned',
      );
      assert.equal((await toast(app)).error, true);
      assert.equal(await isRecording(app, 'color'), false);
      assert.equal(await text(app, 'kbd[data-shortcut="color"]'), 'Alt+Shift+C');
      await clearToast(app);
      await app.page.keyboard.press('Control+Alt+KeyT');
      assert.equal((await toast(app)).visible, false);
      assert.equal((await app.calls('set_shortcut')).length, 1);
    } finally {
      await app.close();
    }
  });

  test('closing the panel or clicking another entry moves or ends the recording', async () => {
    const app = await openRecorder();
    try {
      await entry(app, 'region').click();
      await entry(app, 'ruler').click();
      assert.equal(await isRecording(app, 'region'), false);
      assert.equal(await isRecording(app, 'ruler'), true);
      await app.page.keyboard.press('Alt+KeyR');
      assert.deepEqual((await app.waitForCall('set_shortcut'))[0].args, { action: 'ruler', shortcut: 'Alt+R' });

      await entry(app, 'magnifier').click();
      await app.page.click('#shortcuts-close');
      await app.page.keyboard.press('Control+KeyM');
      await app.page.click('#shortcuts-open');
      assert.equal((await app.calls('set_shortcut')).length, 1);
      assert.equal(await isRecording(app, 'magnifier'), false);
      // With the recording over, Escape closes the panels again.
      await app.page.keyboard.press('Escape');
      assert.equal(await app.page.isVisible('#shortcuts-panel'), false);
      assert.equal(await app.page.isVisible('#settings-panel'), false);
    } finally {
      await app.close();
    }
  });
});

test('the toast is click-through while hidden and slides in when shown', async () => {
  const app = await openMain();
  try {
    const look = () =>
      app.page.evaluate(() => {
        const style = getComputedStyle(document.querySelector('#toast'));
        return {
          opacity: style.opacity,
          events: style.pointerEvents,
          transform: style.transform,
          border: style.borderTopColor,
          color: style.color,
        };
      });
    const hidden = await look();
    assert.equal(hidden.opacity, '0');
    assert.equal(hidden.events, 'none');
    assert.match(hidden.transform, /, 12\)$/);
    await app.page.evaluate(() => document.querySelector('#toast').classList.add('visible', 'error'));
    await app.page.evaluate(() =>
      Promise.all(
        document
          .querySelector('#toast')
          .getAnimations()
          .map((a) => a.finished),
      ),
    );
    const shown = await look();
    assert.equal(shown.opacity, '1');
    assert.match(shown.transform, /, 0\)$/);
    assert.equal(shown.border, 'rgba(239, 137, 126, 0.45)');
    assert.equal(shown.color, 'rgb(255, 210, 206)');
  } finally {
    await app.close();
  }
});

describe('screenshots', () => {
  for (const language of ['en', 'nl']) {
    test(`main page in ${language === 'en' ? 'English' : 'Dutch'}`, async () => {
      const app = await openMain({
        answers: { get_settings: { value: settingsRecord({ language, capture_sound: 'shutter', format: 'png' }) } },
      });
      try {
        // Let the transitions settle and keep the pointer off the controls.
        const shoot = async (name) => {
          await app.page.mouse.move(230, 695);
          await app.page.waitForTimeout(300);
          await app.screenshot(name);
        };
        await app.page.waitForFunction((l) => document.documentElement.lang === l, language);
        await shoot(`main-${language}`);
        await app.page.click('#settings-button');
        await shoot(`main-${language}-settings`);
        await app.page.click('#shortcuts-open');
        await app.page.locator('[data-record-action="window"]').click();
        await shoot(`main-${language}-shortcuts`);
        assert.deepEqual(app.pageErrors, []);
        assert.deepEqual(app.consoleErrors, []);
      } finally {
        await app.close();
      }
    });
  }
});
