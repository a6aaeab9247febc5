'use strict';

// The main window: tool launcher, settings and the shortcut recorder.

const TOAST_TIME = 2600;
const MODIFIER_KEYS = ['Control', 'Shift', 'Alt', 'Meta'];
// The Win keys by their place. WebKitGTK names them "Super" and sets no flag for them on the
// keys pressed with them, so the page keeps count of the ones held itself.
const WIN_KEY_CODES = ['MetaLeft', 'MetaRight', 'OSLeft', 'OSRight'];

// Labels are keys of the translation table, except the two names kept in English.
const shortcutActions = [
  { action: 'region', label: 'region' },
  { action: 'fixed_region', label: 'fixed_region' },
  { action: 'window', label: 'window' },
  { action: 'fullscreen', label: 'fullscreen' },
  { action: 'color', label: 'color_picker' },
  { action: 'magnifier', label: 'Magnifier' },
  { action: 'ruler', label: 'Pixel Ruler' },
];

let settings;
let recordingAction = null;
const winKeysHeld = new Set();

const settingsPanel = byId('settings-panel');
const shortcutsPanel = byId('shortcuts-panel');
const shortcutList = byId('shortcut-list');
const autostart = byId('autostart');
const captureSound = byId('capture-sound');

const notify = toastNotifier(TOAST_TIME);

// Every command goes through here, so each refusal is shown once, in the core's words.
async function run(command, args) {
  try {
    return await core.call_command(command, args);
  } catch (error) {
    notify(String(error), true);
    throw error;
  }
}

function shortcutText(action) {
  const shortcuts = settings && settings.shortcuts;
  if (!shortcuts || !Object.prototype.hasOwnProperty.call(shortcuts, action)) return '';
  return typeof shortcuts[action] === 'string' ? shortcuts[action] : '';
}

function reflectFormat(format) {
  for (const button of document.querySelectorAll('[data-format]'))
    button.classList.toggle('active', button.dataset.format === format);
}

function reflectLanguage(language) {
  for (const button of document.querySelectorAll('[data-language]'))
    button.classList.toggle('active', button.dataset.language === language);
}

function actionName(key) {
  return key === 'Magnifier' || key === 'Pixel Ruler' ? key : I18N.t(key);
}

function renderShortcuts() {
  if (!settings) return;
  shortcutList.replaceChildren();
  for (const { action, label } of shortcutActions) {
    const entry = document.createElement('div');
    entry.className = 'shortcut-entry';
    const name = document.createElement('span');
    name.textContent = actionName(label);
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.recordAction = action;
    button.textContent = shortcutText(action);
    // A redraw while a new recording runs (a late set_shortcut answer) keeps it visible.
    if (action === recordingAction) {
      button.classList.add('recording');
      button.textContent = I18N.t('listening');
    }
    button.addEventListener('click', () => startRecording(button));
    entry.append(name, button);
    shortcutList.append(entry);
  }
}

function reflectSettings() {
  I18N.apply(settings.language);
  reflectFormat(settings.format);
  reflectLanguage(settings.language);
  autostart.checked = settings.autostart === true;
  captureSound.value = settings.capture_sound;
  for (const element of document.querySelectorAll('[data-shortcut]'))
    element.textContent = shortcutText(element.dataset.shortcut);
  renderShortcuts();
}

// Entries left showing 'Press keys…' get their own shortcut back without a redraw.
function resetEntries() {
  for (const button of document.querySelectorAll('[data-record-action]')) {
    button.classList.remove('recording');
    button.textContent = shortcutText(button.dataset.recordAction);
  }
}

function startRecording(button) {
  resetEntries();
  recordingAction = button.dataset.recordAction;
  button.classList.add('recording');
  button.textContent = I18N.t('listening');
}

function stopRecording() {
  recordingAction = null;
  resetEntries();
}

// The key as the shortcut thread grabs it. Digits and function keys come from the key's place,
// so that Shift+1 stays 1 whatever the layout prints there; the keypad's digits are other keys
// and are refused. A letter is the layout's own letter on the key (AZERTY's A is the key where
// US keyboards have Q), and the letter of the key's place only when the key gives none (another
// script, or AltGr turning it into a symbol).
function shortcutKey(event) {
  const code = String(event.code);
  const placed = /^(?:Digit([0-9])|(F(?:[1-9]|1[0-2])))$/.exec(code);
  if (placed) return placed[1] || placed[2];
  const letter = String(event.key).toUpperCase();
  if (/^[A-Z]$/.test(letter)) return letter;
  const place = /^Key([A-Z])$/.exec(code);
  return place ? place[1] : null;
}

function keyboardShortcut(event) {
  if (recordingAction === null) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  if (MODIFIER_KEYS.includes(event.key) || WIN_KEY_CODES.includes(event.code)) return;

  const key = shortcutKey(event);
  if (key === null) {
    notify('Use A-Z, 0-9 or F1-F12', true);
    return;
  }
  const modifiers = [];
  if (event.ctrlKey) modifiers.push('Ctrl');
  if (event.altKey) modifiers.push('Alt');
  if (event.shiftKey) modifiers.push('Shift');
  if (event.metaKey || winKeysHeld.size > 0) modifiers.push('Win');
  if (modifiers.length === 0) {
    notify('Add Ctrl, Alt, Shift or Win', true);
    return;
  }

  const action = recordingAction;
  const shortcut = [...modifiers, key].join('+');
  stopRecording();
  run('set_shortcut', { action, shortcut }).then((answer) => {
    settings = answer;
    reflectSettings();
    notify(I18N.t('shortcut_saved'));
  }, ignore);
}

function hidePanels() {
  settingsPanel.hidden = true;
  shortcutsPanel.hidden = true;
}

function trackWinKey(event) {
  if (!WIN_KEY_CODES.includes(event.code)) return;
  if (event.type === 'keydown') winKeysHeld.add(event.code);
  else winKeysHeld.delete(event.code);
}

window.addEventListener('keyup', trackWinKey, true);
// A key let go while another window has the keyboard never reports its keyup here.
window.addEventListener('blur', () => winKeysHeld.clear());
window.addEventListener(
  'keydown',
  (event) => {
    trackWinKey(event);
    if (event.key === 'Escape' && recordingAction === null) hidePanels();
    keyboardShortcut(event);
  },
  true,
);

// Title bar and panels
byId('settings-button').addEventListener('click', () => {
  settingsPanel.hidden = false;
});
byId('settings-close').addEventListener('click', () => {
  settingsPanel.hidden = true;
});
byId('shortcuts-open').addEventListener('click', () => {
  shortcutsPanel.hidden = false;
});
byId('shortcuts-close').addEventListener('click', () => {
  shortcutsPanel.hidden = true;
  stopRecording();
});
byId('minimize').addEventListener('click', () => run('minimize_main').catch(ignore));
byId('close').addEventListener('click', () => run('close_window', { label: 'main' }).catch(ignore));

// Tools
for (const card of document.querySelectorAll('[data-tool]')) {
  card.addEventListener('click', () => run('start_tool', { mode: card.dataset.tool }).catch(ignore));
}
byId('ruler').addEventListener('click', () => run('show_ruler').catch(ignore));
byId('open-folder').addEventListener('click', () => run('open_save_folder').catch(ignore));

// Settings
for (const button of document.querySelectorAll('[data-format]')) {
  button.addEventListener('click', () => {
    run('set_format', { format: button.dataset.format }).then((answer) => {
      settings = answer;
      reflectFormat(settings.format);
    }, ignore);
  });
}
for (const button of document.querySelectorAll('[data-language]')) {
  button.addEventListener('click', () => {
    run('set_language', { language: button.dataset.language }).then((answer) => {
      settings = answer;
      reflectSettings();
    }, ignore);
  });
}
captureSound.addEventListener('change', () => {
  run('set_capture_sound', { sound: captureSound.value }).then((answer) => {
    settings = answer;
    reflectSettings();
  }, ignore);
});
autostart.addEventListener('change', () => {
  const enabled = autostart.checked;
  run('set_autostart', { enabled }).then(
    (answer) => {
      settings = answer;
      notify(I18N.t(autostart.checked ? 'autostart_on' : 'autostart_off'));
    },
    () => {
      autostart.checked = !enabled;
    },
  );
});

// Loading: both questions at once, each answered on its own.
run('get_settings').then((answer) => {
  settings = answer;
  reflectSettings();
}, ignore);
run('app_version').then((version) => {
  byId('app-version').textContent = 'v' + version;
}, ignore);
