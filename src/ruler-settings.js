'use strict';

// The ruler's settings panel. Every change sends all six ruler values, built from the settings
// the core answered last, so a change never undoes another value by sending a guess.

const DEFAULT_PPI = 96;

let settings;

const ppiField = byId('ppi');

function reflect() {
  for (const button of document.querySelectorAll('[data-orientation]')) {
    const horizontal = button.dataset.orientation === 'horizontal';
    button.classList.toggle('active', horizontal === Boolean(settings.ruler_horizontal));
  }
  for (const button of document.querySelectorAll('[data-ruler-side]')) {
    const stored = button.dataset.rulerSide === 'top' ? settings.ruler_top_unit : settings.ruler_bottom_unit;
    button.classList.toggle('active', button.dataset.unit === stored);
  }
  const ppi = settings.ruler_ppi;
  ppiField.value = typeof ppi === 'number' && Number.isFinite(ppi) ? String(Math.round(ppi)) : '';
}

// A second change before the first answer builds on the same settings; the last answer wins.
async function update(changes = {}) {
  if (!settings) return;
  const args = {
    horizontal: settings.ruler_horizontal,
    length: settings.ruler_length,
    thickness: settings.ruler_thickness,
    ppi: settings.ruler_ppi,
    topUnit: settings.ruler_top_unit,
    bottomUnit: settings.ruler_bottom_unit,
    ...changes,
  };
  let answer;
  try {
    answer = await core.call_command('resize_ruler', args);
  } catch {
    return;
  }
  if (!isRecord(answer)) return;
  settings = answer;
  reflect();
}

function fieldDensity() {
  const value = Number(ppiField.value);
  return Number.isFinite(value) && value !== 0 ? value : DEFAULT_PPI;
}

function closeRuler() {
  closeAndReopenMain('ruler').catch(ignore);
}

async function load() {
  const answer = await readSettings();
  if (!answer) return;
  settings = answer;
  I18N.apply(settings.language);
  reflect();
}

for (const button of document.querySelectorAll('[data-orientation]')) {
  button.addEventListener('click', () => update({ horizontal: button.dataset.orientation === 'horizontal' }));
}
for (const button of document.querySelectorAll('[data-ruler-side]')) {
  const key = button.dataset.rulerSide === 'top' ? 'topUnit' : 'bottomUnit';
  button.addEventListener('click', () => update({ [key]: button.dataset.unit }));
}
byId('apply-ppi').addEventListener('click', () => update({ ppi: fieldDensity() }));
byId('menu-close').addEventListener('click', () => {
  core.call_command('close_window', { label: 'ruler-settings' }).catch(ignore);
});
window.addEventListener('keydown', (event) => {
  if (event.key !== 'Escape') return;
  event.preventDefault();
  closeRuler();
});
load();
