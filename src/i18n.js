'use strict';

// Texts of all five pages in English and Dutch, and the few helpers that every page script
// shares: each page loads this file before its own script. Elements name their text with
// data-i18n; scripts ask I18N.t for the texts they set themselves.
/* exported I18N, core, byId, ignore, clamp, pixelRatio, isRecord, toastNotifier, watchPixelRatio, closeAndReopenMain,
   readSettings */

const translations = {
  en: {
    // main page
    capture_tools: 'CAPTURE TOOLS',
    capture: 'Capture',
    precision: 'with precision.',
    intro: 'Pick a tool here, or press its shortcut in any app.',
    screenshots: 'SCREENSHOTS',
    region: 'Region',
    region_sub: 'Two clicks, corner to corner',
    fixed_region: 'Fixed region',
    fixed_sub: 'Right-click for exact dimensions',
    window: 'Window',
    window_sub: 'Click any open window',
    fullscreen: 'Fullscreen',
    fullscreen_sub: 'The whole screen at once',
    utilities: 'UTILITIES',
    color_picker: 'Color Picker',
    color_sub: 'HEX, RGB and HSL',
    magnifier_sub: 'Zoom up to 16×',
    ruler_sub: 'Measure on screen',
    tray_ready: 'Ready in the tray',
    preferences: 'PREFERENCES',
    settings: 'Settings',
    file_format: 'File format',
    format_sub: 'Format of saved captures',
    language: 'Language',
    language_sub: 'Interface language',
    sound: 'Capture sound',
    sound_sub: 'Plays after each capture',
    startup: 'Start with Windows',
    startup_sub: 'Waits in the tray after sign-in',
    keyboard_shortcuts: 'Keyboard shortcuts',
    shortcut_help: 'Click a shortcut, then press your new key combination.',
    open_folder: 'Open save folder',
    shutter: 'DSLR shutter',
    soft_pop: 'Soft pop',
    off: 'Off',
    listening: 'Press keys…',
    shortcut_saved: 'Shortcut updated',
    autostart_on: 'Start with Windows enabled',
    autostart_off: 'Start with Windows disabled',
    // overlay page
    select_region: 'Select region',
    select_region_hint: 'Drag or resize — right-click to set exact dimensions',
    right_click: 'RIGHT-CLICK',
    right_click_hint: 'for exact dimensions',
    cancel: 'Cancel',
    capture_action: 'Capture',
    dimension: 'DIMENSIONS',
    width: 'Width',
    height: 'Height',
    apply_size: 'Apply size',
    common: 'COMMON SIZES',
    square: 'Square',
    social_square: 'Social square',
    social_card: 'Social card',
    region_start: 'Click once to set the start point',
    region_end: 'Start point set — click the end point',
    window_hint: 'Point at a window and click to capture',
    choose_color: 'Choose a color',
    color_hint: 'Move to a pixel and click to lock it',
    chosen_color: 'CHOSEN COLOR',
    copy: 'Copy',
    pick_again: 'Pick again',
    done: 'Done',
    copied: 'copied',
    magnifier_hint: 'Move to inspect · click or scroll to change zoom',
    zoom_help: 'SCROLL OR CLICK TO ZOOM',
    // preview page
    preview: 'Preview',
    preview_loading: 'Loading preview…',
    export: 'EXPORT',
    capture_ready: 'Capture ready',
    preview_intro: 'Pick a format, then save or copy the capture.',
    dimensions_label: 'Dimensions',
    estimated_size: 'Estimated size',
    storage: 'Save location',
    direct_save: 'Save',
    save_as: 'Save as…',
    copy_image: 'Copy image',
    saved: 'Saved',
    new_region: 'New region',
    save_dialog_open: 'The save dialog is still open — close that first',
    image_saved: 'Capture saved',
    image_copied: 'Image copied',
    // ruler settings page
    ruler_settings: 'PIXEL RULER SETTINGS',
    horizontal: 'Horizontal',
    vertical: 'Vertical',
    calibration: 'DISPLAY CALIBRATION',
    pixels_per_inch: 'pixels per inch',
    apply: 'Apply',
    ruler_tip: 'Tip: right-click the ruler to open this menu. Drag the center grip to move it.',
    scale_labels: 'SCALE LABELS',
    top_edge: 'TOP',
    bottom_edge: 'BOTTOM',
    pixels: 'Pixels',
    centimeters: 'Centimeters',
  },
  nl: {
    // main page
    capture_tools: 'OPNAMETOOLS',
    capture: 'Vastleggen',
    precision: 'met precisie.',
    intro: 'Kies hier een tool, of druk in elke app op de sneltoets.',
    screenshots: 'SCHERMOPNAMES',
    region: 'Regio',
    region_sub: 'Twee klikken, hoek tot hoek',
    fixed_region: 'Vaste regio',
    fixed_sub: 'Rechtsklik voor exacte afmetingen',
    window: 'Venster',
    window_sub: 'Klik op een open venster',
    fullscreen: 'Volledig scherm',
    fullscreen_sub: 'Het hele scherm in één keer',
    utilities: 'HULPMIDDELEN',
    color_picker: 'Kleurkiezer',
    color_sub: 'HEX, RGB en HSL',
    magnifier_sub: 'Tot 16× vergroten',
    ruler_sub: 'Meten op het scherm',
    tray_ready: 'Klaar in het systeemvak',
    preferences: 'VOORKEUREN',
    settings: 'Instellingen',
    file_format: 'Bestandsformaat',
    format_sub: 'Formaat van opgeslagen opnames',
    language: 'Taal',
    language_sub: 'Taal van de interface',
    sound: 'Opnamegeluid',
    sound_sub: 'Klinkt na elke opname',
    startup: 'Start met Windows',
    startup_sub: 'Wacht na het aanmelden in het systeemvak',
    keyboard_shortcuts: 'Sneltoetsen',
    shortcut_help: 'Klik een sneltoets aan en druk daarna de nieuwe toetsencombinatie.',
    open_folder: 'Opslagmap openen',
    shutter: 'Spiegelreflexsluiter',
    soft_pop: 'Zachte pop',
    off: 'Uit',
    listening: 'Druk toetsen…',
    shortcut_saved: 'Sneltoets bijgewerkt',
    autostart_on: 'Start met Windows is ingeschakeld',
    autostart_off: 'Start met Windows is uitgeschakeld',
    // overlay page
    select_region: 'Regio selecteren',
    select_region_hint: 'Sleep of schaal — rechtsklik voor exacte afmetingen',
    right_click: 'RECHTSKLIK',
    right_click_hint: 'voor exacte afmetingen',
    cancel: 'Annuleren',
    capture_action: 'Vastleggen',
    dimension: 'AFMETINGEN',
    width: 'Breedte',
    height: 'Hoogte',
    apply_size: 'Grootte toepassen',
    common: 'VEELGEBRUIKTE MATEN',
    square: 'Vierkant',
    social_square: 'Social square',
    social_card: 'Social card',
    region_start: 'Klik één keer voor het beginpunt',
    region_end: 'Beginpunt staat vast — klik nu het eindpunt',
    window_hint: 'Wijs een venster aan en klik om het vast te leggen',
    choose_color: 'Kies een kleur',
    color_hint: 'Beweeg naar een pixel en klik om vast te zetten',
    chosen_color: 'GEKOZEN KLEUR',
    copy: 'Kopiëren',
    pick_again: 'Opnieuw kiezen',
    done: 'Klaar',
    copied: 'gekopieerd',
    magnifier_hint: 'Beweeg om te inspecteren · klik of scroll om te zoomen',
    zoom_help: 'SCROLL OF KLIK OM TE ZOOMEN',
    // preview page
    preview: 'Voorbeeld',
    preview_loading: 'Voorbeeld laden…',
    export: 'EXPORTEREN',
    capture_ready: 'Opname klaar',
    preview_intro: 'Kies een formaat en sla de opname op, of kopieer hem.',
    dimensions_label: 'Afmetingen',
    estimated_size: 'Geschatte grootte',
    storage: 'Opslaglocatie',
    direct_save: 'Opslaan',
    save_as: 'Opslaan als…',
    copy_image: 'Afbeelding kopiëren',
    saved: 'Opgeslagen',
    new_region: 'Nieuwe regio',
    save_dialog_open: 'Het opslagvenster staat nog open — sluit dat eerst',
    image_saved: 'Opname opgeslagen',
    image_copied: 'Afbeelding gekopieerd',
    // ruler settings page
    ruler_settings: 'PIXEL RULER-INSTELLINGEN',
    horizontal: 'Horizontaal',
    vertical: 'Verticaal',
    calibration: 'SCHERMKALIBRATIE',
    pixels_per_inch: 'pixels per inch',
    apply: 'Toepassen',
    ruler_tip: 'Tip: rechtsklik op de lineaal voor dit menu. Sleep aan het midden om hem te verplaatsen.',
    scale_labels: 'SCHAALEENHEDEN',
    top_edge: 'BOVEN',
    bottom_edge: 'ONDER',
    pixels: 'Pixels',
    centimeters: 'Centimeters',
  },
};

let currentLanguage = 'en';

const I18N = Object.freeze({
  apply(code) {
    currentLanguage = code === 'nl' ? 'nl' : 'en';
    document.documentElement.lang = currentLanguage;
    for (const element of document.querySelectorAll('[data-i18n]')) {
      element.textContent = I18N.t(element.getAttribute('data-i18n'));
    }
    return currentLanguage;
  },
  t(key) {
    // Own keys only: "constructor" or "toString" must not come back as functions.
    const text = (table) =>
      Object.prototype.hasOwnProperty.call(table, key) && typeof table[key] === 'string' ? table[key] : '';
    return text(translations[currentLanguage]) || text(translations.en) || key;
  },
  language: () => currentLanguage,
});
window.I18N = I18N;

// The bridge to the core, from the shell's page script.
const core = window.__PICTAVO__.core;

const byId = (id) => document.getElementById(id);

const ignore = () => {};

function clamp(value, min, max) {
  return Math.min(max, Math.max(min, value));
}

// Physical screen pixels per page pixel, never below one.
function pixelRatio() {
  return Math.max(1, window.devicePixelRatio || 1);
}

// An answer of the core that is a record, as get_settings and the ruler commands give.
function isRecord(answer) {
  return Boolean(answer) && typeof answer === 'object';
}

// The page's notify(message, error): shows the text in the page's one toast, in red for an
// error, and hides it again `time` ms after the latest message.
function toastNotifier(time) {
  let timer = null;
  return (message, error = false) => {
    const toast = byId('toast');
    clearTimeout(timer);
    toast.textContent = message;
    toast.classList.toggle('error', Boolean(error));
    toast.classList.add('visible');
    timer = setTimeout(() => toast.classList.remove('visible'), time);
  };
}

// Moving the window to a monitor of another scale changes the device pixel ratio without always
// resizing the page; `onChange` runs after every such change.
function watchPixelRatio(onChange) {
  const query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
  query.addEventListener(
    'change',
    () => {
      onChange();
      watchPixelRatio(onChange);
    },
    { once: true },
  );
}

// Closes the page's own window and brings the main window back; rejects with the core's text
// when the window is not closed. The core also brings the main window back once this one is
// gone, for when the page goes before its own reopen_main is read.
function closeAndReopenMain(label) {
  return core
    .call_command('close_window', { label, reopenMain: true })
    .then(() => core.call_command('reopen_main').catch(ignore));
}

// The settings record, or null when the core refuses it or answers something else.
async function readSettings() {
  try {
    const answer = await core.call_command('get_settings');
    return isRecord(answer) ? answer : null;
  } catch {
    return null;
  }
}
