'use strict';

// The on-screen ruler: a scale along each long edge, counted in physical screen pixels or in
// centimetres from the stored display density, and a readout of the distance to the pointer.
// Everything is drawn in page pixels; the device pixel ratio turns them into physical pixels.

const REMEMBER_DELAY = 220;
const READOUT_HALF_WIDTH = 52;
const COMPACT_BELOW = 90;
const DEFAULT_PPI = 96;
const MIN_PPI = 40;
const MAX_PPI = 400;

const scales = {
  px: {
    color: 'rgba(54,46,24,.74)',
    ticks: { long: 24, middle: 17, short: 10 },
    compactTicks: { long: 17, middle: 12, short: 7 },
    zeroLabelAt: 18,
  },
  cm: {
    color: 'rgba(54,46,24,.5)',
    ticks: { long: 21, middle: 14, short: 7 },
    compactTicks: { long: 15, middle: 10, short: 5 },
    zeroLabelAt: 5,
  },
};

let settings;
let resizeTimer = null;
let closing = false;

const canvas = byId('scale');
const context = canvas.getContext('2d');
const readout = byId('measure-readout');

// The ruler counts whatever ratio the engine reports, also one below 1.
function screenPixelRatio() {
  return window.devicePixelRatio || 1;
}

// A hand-edited settings file can hold any density; 0 or less would never reach the strip's end
// and a tiny one would give countless ticks. It is read as the core would store it.
function density() {
  const ppi = settings && settings.ruler_ppi;
  if (typeof ppi !== 'number' || !Number.isFinite(ppi)) return DEFAULT_PPI;
  return clamp(ppi, MIN_PPI, MAX_PPI);
}

function scaleOf(unit) {
  return unit === 'px' ? scales.px : scales.cm;
}

function setScaleStyle(unit, dpr) {
  const color = scaleOf(unit).color;
  context.strokeStyle = color;
  context.fillStyle = color;
  context.lineWidth = 1 / dpr;
  context.font = '8px Segoe UI Variable, sans-serif';
  context.textAlign = 'center';
  context.textBaseline = 'alphabetic';
}

// The marks of one scale: where each tick stands (page pixels), how long it is, and its label.
function scaleMarks(width, dpr, unit, lengths) {
  const marks = [];
  if (unit === 'px') {
    for (let n = 0; n <= width * dpr; n += 10) {
      const length = n % 100 === 0 ? lengths.long : n % 50 === 0 ? lengths.middle : lengths.short;
      marks.push({ at: n / dpr, length, label: n % 100 === 0 ? `${n} px` : null });
    }
  } else {
    const centimetre = density() / 2.54 / dpr;
    for (let t = 0; (t * centimetre) / 10 <= width; t += 1) {
      const length = t % 10 === 0 ? lengths.long : t % 5 === 0 ? lengths.middle : lengths.short;
      marks.push({ at: (t * centimetre) / 10, length, label: t % 10 === 0 ? String(t / 10) : null });
    }
  }
  return marks;
}

function drawHorizontalScale(width, height, dpr, unit, top) {
  const compact = height < COMPACT_BELOW;
  const offset = 0.5 / dpr;
  const scale = scaleOf(unit);
  setScaleStyle(unit, dpr);

  const edge = top ? offset : height - offset;
  context.beginPath();
  context.moveTo(0, edge);
  context.lineTo(width, edge);

  const marks = scaleMarks(width, dpr, unit, compact ? scale.compactTicks : scale.ticks);
  for (const mark of marks) {
    const x = mark.at + offset;
    context.moveTo(x, top ? 0 : height);
    context.lineTo(x, top ? mark.length : height - mark.length);
  }
  context.stroke();

  const labelDistance = compact ? 20 : 30;
  const baseline = top ? labelDistance : height - labelDistance;
  for (const mark of marks) {
    if (mark.label === null) continue;
    context.fillText(mark.label, mark.at === 0 ? scale.zeroLabelAt : mark.at, baseline);
  }
}

function draw() {
  if (!settings) return;
  const dpr = screenPixelRatio();
  const width = window.innerWidth;
  const height = window.innerHeight;
  canvas.width = Math.round(width * dpr);
  canvas.height = Math.round(height * dpr);
  context.setTransform(dpr, 0, 0, dpr, 0, 0);
  context.clearRect(0, 0, width, height);

  const first = settings.ruler_top_unit || 'cm';
  const second = settings.ruler_bottom_unit || 'px';
  if (settings.ruler_horizontal) {
    drawHorizontalScale(width, height, dpr, first, true);
    drawHorizontalScale(width, height, dpr, second, false);
    return;
  }
  // A quarter turn clockwise about the top-right corner: the length runs down the window and
  // the strip's top side lies along the right edge.
  context.save();
  context.translate(width, 0);
  context.rotate(Math.PI / 2);
  drawHorizontalScale(height, width, dpr, first, false);
  drawHorizontalScale(height, width, dpr, second, true);
  context.restore();
}

function reflect() {
  document.body.classList.toggle('vertical', !settings.ruler_horizontal);
  draw();
}

function showReadout(event) {
  if (!settings) return;
  const dpr = screenPixelRatio();
  const horizontal = Boolean(settings.ruler_horizontal);
  const distance = horizontal ? event.clientX : event.clientY;
  const pixels = Math.max(0, Math.round(distance * dpr));
  const centimetres = (pixels / density()) * 2.54;
  readout.querySelector('strong').textContent = `${pixels} px`;
  readout.querySelector('span').textContent = `${centimetres.toFixed(2)} cm`;

  const along = (position, size) => Math.max(READOUT_HALF_WIDTH, Math.min(position, size - READOUT_HALF_WIDTH));
  const x = horizontal ? along(event.clientX, window.innerWidth) : window.innerWidth / 2;
  const y = horizontal ? window.innerHeight / 2 : along(event.clientY, window.innerHeight);
  readout.style.left = `${x}px`;
  readout.style.top = `${y}px`;
  readout.hidden = false;
}

function rememberSize() {
  resizeTimer = null;
  core.call_command('remember_ruler_size', { width: window.innerWidth, height: window.innerHeight }).then((answer) => {
    if (isRecord(answer)) settings = answer;
  }, ignore);
}

function returnToMain() {
  if (closing) return;
  closing = true;
  closeAndReopenMain('ruler').catch(() => {
    closing = false;
  });
}

async function load() {
  const answer = await readSettings();
  if (!answer) return;
  settings = answer;
  I18N.apply(settings.language);
  reflect();
}

window.addEventListener('mousemove', showReadout);
document.addEventListener('mouseout', (event) => {
  if (!event.relatedTarget) readout.hidden = true;
});
window.addEventListener('contextmenu', (event) => {
  event.preventDefault();
  core.call_command('show_ruler_settings', { x: event.clientX, y: event.clientY }).catch(ignore);
});
window.addEventListener('resize', () => {
  draw();
  clearTimeout(resizeTimer);
  resizeTimer = setTimeout(rememberSize, REMEMBER_DELAY);
});
byId('close').addEventListener('click', (event) => {
  event.stopPropagation();
  returnToMain();
});
window.addEventListener('keydown', (event) => {
  if (event.key !== 'Escape') return;
  event.preventDefault();
  returnToMain();
});
// On a monitor of another scale the scale is drawn again, so that it keeps counting physical
// pixels.
watchPixelRatio(draw);
load();
