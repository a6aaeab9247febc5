'use strict';

// The overlay over the frozen screen: three selecting tools, the colour picker and the magnifier.
// Everything is worked out in image pixels; the page only maps pointer positions onto them.

const TOAST_TIME = 2200;
const mode = new URLSearchParams(location.search).get('mode') || 'region';
let payload = null;
// The frozen screen's pixels, as image data. Over the window's backdrop they are never painted:
// the backdrop shows them, and a screen-sized picture would make every frame of the page cost
// what the whole screen costs.
let screenPixels = null;
// The tools that read the frozen pixels (the magnifiers, the colour picker) wait for them; the
// selection needs none, as the core crops its own copy of the capture.
let screenDrawn = false;
let onScreenDrawn = () => {};

// Input that comes before the tool has started (the window shows before the capture's details
// have come) is kept and handed to the tool, in order, once it starts.
const EARLY_INPUT = ['pointerdown', 'pointermove', 'pointerup', 'click', 'dblclick', 'contextmenu', 'wheel', 'keydown'];
let earlyInput = [];
function keepEarlyInput(event) {
  earlyInput.push(event);
  if (event.type === 'contextmenu') event.preventDefault();
}
for (const type of EARLY_INPUT) window.addEventListener(type, keepEarlyInput, true);

function replayEarlyInput() {
  const kept = earlyInput;
  earlyInput = [];
  for (const type of EARLY_INPUT) window.removeEventListener(type, keepEarlyInput, true);
  for (const event of kept) {
    const target = event.target instanceof Node && event.target.isConnected ? event.target : window;
    target.dispatchEvent(new event.constructor(event.type, event));
  }
}

// Click, double-click, context-menu and wheel events carry whole CSS pixels, pointer events carry
// fractions. On a scaled display one CSS pixel spans several image pixels, so the whole-pixel
// position of a click can name a neighbour of the pixel under the pointer. The last pointer
// event's position is kept and used for any event that happened at (nearly) the same spot.
let lastPointer = null;
for (const type of ['pointermove', 'pointerdown', 'pointerup']) {
  window.addEventListener(
    type,
    (event) => {
      lastPointer = { clientX: event.clientX, clientY: event.clientY };
    },
    true,
  );
}

function targetIn(event, selector) {
  const target = event.target;
  return target instanceof Element && target.closest(selector) !== null;
}

function setText(element, key) {
  element.dataset.i18n = key;
  element.textContent = I18N.t(key);
}

const notify = toastNotifier(TOAST_TIME);

function roundHalfUp(value) {
  return Math.floor(value + 0.5);
}

function pointerPosition(event) {
  if (event.precise || /^pointer(move|down|up)$/.test(event.type)) {
    return { clientX: event.clientX, clientY: event.clientY };
  }
  const last = lastPointer;
  if (last && Math.abs(last.clientX - event.clientX) < 1 && Math.abs(last.clientY - event.clientY) < 1) {
    return last;
  }
  return { clientX: event.clientX, clientY: event.clientY };
}

// The window covers the captured monitor exactly, so window size and image size alone give the
// mapping; the device pixel ratio would be wrong on a monitor whose scale differs from the primary's.
function sourcePoint(event) {
  const position = pointerPosition(event);
  return {
    x: snapToPixelEdge((position.clientX * payload.width) / window.innerWidth),
    y: snapToPixelEdge((position.clientY * payload.height) / window.innerHeight),
  };
}

// The engine keeps pointer positions in single precision: on a 1.25 display the pointer on
// physical pixel 501 arrives as 400.79998 page pixels, which maps to 500.99998. A physical
// pointer sits on a pixel edge, so values that close to a whole number are that number.
function snapToPixelEdge(value) {
  const whole = Math.round(value);
  return Math.abs(value - whole) < 0.01 ? whole : value;
}

function isInside(point, box) {
  return box.x <= point.x && point.x <= box.x + box.width && box.y <= point.y && point.y <= box.y + box.height;
}

function preparePixelCanvas(canvas, logicalSize) {
  const side = Math.round(logicalSize * pixelRatio());
  canvas.width = side;
  canvas.height = side;
  canvas.style.width = `${logicalSize}px`;
  canvas.style.height = `${logicalSize}px`;
  const context = canvas.getContext('2d');
  context.imageSmoothingEnabled = false;
  return context;
}

function drawCrispZoom(context, point, sampleSize, withGrid = false) {
  const n = Math.max(3, Math.round(sampleSize));
  const cx = clamp(Math.floor(point.x), 0, payload.width - 1);
  const cy = clamp(Math.floor(point.y), 0, payload.height - 1);
  const left = clamp(cx - Math.floor(n / 2), 0, Math.max(0, payload.width - n));
  const top = clamp(cy - Math.floor(n / 2), 0, Math.max(0, payload.height - n));
  const side = context.canvas.width;
  context.imageSmoothingEnabled = false;
  context.clearRect(0, 0, side, side);
  context.drawImage(frameArea(left, top, n), 0, 0, n, n, 0, 0, side, side);
  if (withGrid) {
    context.beginPath();
    for (let i = 1; i < n; i += 1) {
      const at = Math.round((i * side) / n) + 0.5;
      context.moveTo(at, 0);
      context.lineTo(at, side);
      context.moveTo(0, at);
      context.lineTo(side, at);
    }
    context.strokeStyle = 'rgba(255,255,255,.12)';
    context.lineWidth = pixelRatio();
    context.stroke();
  }
  return { x: cx, y: cy };
}

// An n x n square of the frozen screen from (left, top), on a small canvas of its own.
const zoomSource = document.createElement('canvas');
function frameArea(left, top, n) {
  const width = Math.min(n, screenPixels.width - left);
  const height = Math.min(n, screenPixels.height - top);
  zoomSource.width = n;
  zoomSource.height = n;
  const context = zoomSource.getContext('2d');
  const area = context.createImageData(Math.max(1, width), Math.max(1, height));
  for (let y = 0; y < height; y += 1) {
    const from = ((top + y) * screenPixels.width + left) * 4;
    area.data.set(screenPixels.data.subarray(from, from + width * 4), y * width * 4);
  }
  context.putImageData(area, 0, 0);
  return zoomSource;
}

function pixelAt(x, y) {
  const at = (y * screenPixels.width + x) * 4;
  return { r: screenPixels.data[at], g: screenPixels.data[at + 1], b: screenPixels.data[at + 2] };
}

function hexText(r, g, b) {
  return `#${[r, g, b]
    .map((v) => v.toString(16).padStart(2, '0'))
    .join('')
    .toUpperCase()}`;
}

function rgbText(r, g, b) {
  return `rgb(${r}, ${g}, ${b})`;
}

// p / q to the nearest whole number, halves up, for whole p >= 0 and q > 0.
function roundRatio(p, q) {
  const n = 2 * p + q;
  const d = 2 * q;
  return (n - (n % d)) / d;
}

// Worked on the channel values as exact fractions: in floating point some exact halves land a
// hair under and would round down.
function rgbToHsl(r, g, b) {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const sum = max + min;
  const lightness = roundRatio(100 * sum, 510);
  if (max === min) return `hsl(0, 0%, ${lightness}%)`;
  const d = max - min;
  const saturation = roundRatio(100 * d, sum > 255 ? 510 - sum : sum);
  // Hue in degrees times d; the first channel equal to the largest wins.
  let turn;
  if (max === r) turn = 60 * (g - b) + (g < b ? 360 * d : 0);
  else if (max === g) turn = 60 * (b - r) + 120 * d;
  else turn = 60 * (r - g) + 240 * d;
  return `hsl(${roundRatio(turn, d)}, ${saturation}%, ${lightness}%)`;
}

async function writeClipboard(text) {
  await navigator.clipboard.writeText(text);
}

function closeOverlay() {
  closeAndReopenMain('capture').catch(ignore);
}

const loadFailure = 'The captured screen could not be loaded';

function decodeImage(url) {
  const image = new Image();
  image.src = url;
  return image.decode().then(
    () => image,
    () => {
      throw new Error(loadFailure);
    },
  );
}

// The frame file is the core's own uncompressed 32-bit BMP. Its rows are copied into the canvas
// directly, which is several times quicker for a whole monitor than the image decoder. Returns
// null for any other layout, which then goes to the decoder; throws for a file cut short.
function bmpPixels(buffer) {
  if (buffer.byteLength < 54) return null;
  const view = new DataView(buffer);
  if (view.getUint16(0, true) !== 0x4d42) return null;
  const offset = view.getUint32(10, true);
  const headerSize = view.getUint32(14, true);
  const width = view.getInt32(18, true);
  const rawHeight = view.getInt32(22, true);
  const bits = view.getUint16(28, true);
  const compression = view.getUint32(30, true);
  if (headerSize < 40 || bits !== 32 || width <= 0 || rawHeight === 0) return null;
  let alpha = false;
  if (compression === 3) {
    if (headerSize < 56 || 14 + headerSize > buffer.byteLength) return null;
    const masks = [0, 1, 2, 3].map((i) => view.getUint32(54 + i * 4, true));
    if (masks[0] !== 0xff0000 || masks[1] !== 0xff00 || masks[2] !== 0xff) return null;
    if (masks[3] !== 0 && masks[3] !== 0xff000000) return null;
    alpha = masks[3] === 0xff000000;
  } else if (compression !== 0) {
    return null;
  }
  const height = Math.abs(rawHeight);
  const rowWords = width;
  const size = width * height * 4;
  if (offset < 14 + headerSize || offset + size > buffer.byteLength) throw new Error(loadFailure);
  // The pixels start at an offset that need not be a multiple of four: copy them once into
  // aligned memory, then swap red and blue a whole pixel at a time.
  const source = new Uint32Array(buffer.slice(offset, offset + size));
  const image = new ImageData(width, height);
  const target = new Uint32Array(image.data.buffer);
  const opaque = alpha ? 0 : 0xff000000;
  for (let y = 0; y < height; y += 1) {
    let from = (rawHeight > 0 ? height - 1 - y : y) * rowWords;
    let to = y * rowWords;
    const end = to + rowWords;
    while (to < end) {
      const v = source[from];
      target[to] = (v & 0xff00ff00) | ((v >>> 16) & 0xff) | ((v & 0xff) << 16) | opaque;
      from += 1;
      to += 1;
    }
  }
  return image;
}

// Reads the frame file into `screenPixels`, and paints it on `canvas` unless the backdrop shows it.
async function drawFrame(response, canvas, overBackdrop) {
  const buffer = await response.arrayBuffer();
  const pixels = bmpPixels(buffer);
  if (pixels && overBackdrop) {
    screenPixels = pixels;
    return;
  }
  const target = overBackdrop ? document.createElement('canvas') : canvas;
  target.width = payload.width;
  target.height = payload.height;
  const context = target.getContext('2d', { willReadFrequently: true });
  if (pixels) {
    context.putImageData(pixels, 0, 0);
    screenPixels = pixels;
    return;
  }
  const url = URL.createObjectURL(new Blob([buffer], { type: response.headers.get('Content-Type') || '' }));
  try {
    context.drawImage(await decodeImage(url), 0, 0);
  } finally {
    URL.revokeObjectURL(url);
  }
  screenPixels = context.getImageData(0, 0, target.width, target.height);
}

async function drawScreen(canvas, overBackdrop) {
  const response = await fetch(`${core.file_url(payload.imagePath)}?v=${Date.now()}`);
  if (!response.ok) throw new Error(`The captured screen could not be loaded (${response.status})`);
  await drawFrame(response, canvas, overBackdrop);
}

// Resolves once the page has shown a frame with everything drawn so far: a frame begun after
// the one the drawing went into. The root then carries "data-tool-shown", which the shell
// waits for before it takes its own cover away.
function afterShown() {
  return new Promise((done) => {
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 0)));
  }).then(() => document.documentElement.setAttribute('data-tool-shown', ''));
}

function startTool() {
  if (mode === 'color') initColorPicker();
  else if (mode === 'magnifier') initMagnifier();
  else initRegion();
  replayEarlyInput();
}

async function loadScreen() {
  const loading = byId('loading');
  const showFailure = (error) => {
    loading.textContent = String(error);
    loading.classList.add('failed');
    afterShown();
  };
  try {
    payload = await core.call_command('get_capture');
  } catch (error) {
    showFailure(error);
    return;
  }
  I18N.apply(payload.language);
  // Over the window's own backdrop the frozen screen is on show already: the tool starts now,
  // and its first frame carries nothing the size of the screen; the pixels follow, for the
  // selecting tools once the tool is on show. The colour picker's and magnifier's loupes are
  // those tools themselves: their pixels are fetched at once. Without the backdrop the tool
  // waits for the picture it works on.
  const overBackdrop = document.documentElement.hasAttribute('data-backdrop');
  if (overBackdrop) {
    startTool();
    const shown = afterShown();
    if (mode !== 'color' && mode !== 'magnifier') await shown;
  }
  try {
    await drawScreen(byId('screen'), overBackdrop);
  } catch (error) {
    showFailure(error);
    return;
  }
  loading.remove();
  screenDrawn = true;
  if (overBackdrop) onScreenDrawn();
  else {
    startTool();
    afterShown();
  }
}

// The three selecting tools: the fixed region (a box to move, resize and size exactly), the
// variable region (two clicks, corner to corner) and the window under the pointer.
const MIN_REGION_SIZE = 16;
const HANDLE_RADIUS = 12;
const MOVE_THRESHOLD = 3;
const HANDLE_NAMES = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];

// Set up by initRegion. `box` is the selection in image pixels; `gesture` the press of the fixed
// tool under way; `variableAnchor` the first corner once the variable tool has it.
const region = {
  tool: 'fixed',
  box: { x: 0, y: 0, width: 0, height: 0 },
  gesture: null,
  variableAnchor: null,
  magnifier: null,
};

const selection = byId('selection');
const sizeMenu = byId('size-menu');
const widthInput = byId('custom-width');
const heightInput = byId('custom-height');
const toolbarHint = document.querySelector('#region-toolbar .mode-title small');

function initRegion() {
  region.tool = mode === 'variable' || mode === 'window' ? mode : 'fixed';
  region.magnifier = preparePixelCanvas(document.querySelector('#region-magnifier canvas'), 168);
  if (region.tool === 'fixed') startFixedTool();
  else if (region.tool === 'variable') startVariableTool();
  else startWindowTool();
  listenToRegionEvents();
  onScreenDrawn = () => {
    if (lastPointer) renderRegionMagnifier({ ...lastPointer, precise: true });
  };
  byId('region-ui').hidden = false;
}

function startFixedTool() {
  const width = Math.min(payload.selectionWidth || 440, payload.width);
  const height = Math.min(payload.selectionHeight || 440, payload.height);
  region.box = {
    x: roundHalfUp((payload.width - width) / 2),
    y: roundHalfUp((payload.height - height) / 2),
    width,
    height,
  };
  const hint = byId('selection-hint');
  setText(hint.querySelector('b'), 'right_click');
  setText(hint.querySelector('span'), 'right_click_hint');
  hint.hidden = false;
  selection.hidden = false;
  renderSelection();
  window.addEventListener('pointerdown', beginGesture);
  window.addEventListener('pointermove', continueGesture);
  window.addEventListener('pointerup', endGesture);
  byId('capture-region').addEventListener('click', captureRegion);
  byId('close-size').addEventListener('click', () => {
    sizeMenu.hidden = true;
  });
  byId('apply-size').addEventListener('click', () => {
    setSelectionSize(widthInput.value, heightInput.value);
    storeSelectionSize();
  });
  for (const preset of sizeMenu.querySelectorAll('[data-size]')) {
    preset.addEventListener('click', () => {
      const [presetWidth, presetHeight] = preset.dataset.size.split('x');
      setSelectionSize(presetWidth, presetHeight);
      storeSelectionSize();
    });
  }
}

function startVariableTool() {
  document.body.classList.add('variable-mode');
  setText(document.querySelector('#region-toolbar .mode-title strong'), 'region');
  setText(toolbarHint, 'region_start');
  byId('capture-region').hidden = true;
  window.addEventListener('pointermove', trackVariable);
  window.addEventListener('pointerdown', clickVariable);
}

function startWindowTool() {
  document.body.classList.add('window-mode');
  setText(document.querySelector('#region-toolbar .mode-title strong'), 'window');
  setText(toolbarHint, 'window_hint');
  byId('capture-region').hidden = true;
  window.addEventListener('pointermove', trackWindow);
  window.addEventListener('pointerdown', clickWindow);
}

// What every selecting tool shares: the magnifier, the exact-size menu, the double click, Enter
// and Escape.
function listenToRegionEvents() {
  window.addEventListener('pointermove', renderRegionMagnifier);
  window.addEventListener('contextmenu', openSizeMenuOnSelection);
  window.addEventListener('dblclick', captureOnDoubleClick);
  window.addEventListener('resize', () => {
    if (!selection.hidden) renderSelection();
  });
  window.addEventListener('keydown', regionKey);
  byId('cancel-region').addEventListener('click', closeOverlay);
}

function renderRegionMagnifier(event) {
  if (!screenDrawn) return;
  const centre = drawCrispZoom(region.magnifier, sourcePoint(event), 21, true);
  const { r, g, b } = pixelAt(centre.x, centre.y);
  byId('magnifier-position').textContent = `${hexText(r, g, b)} · ${centre.x}, ${centre.y}`;
}

// The selection in page pixels.
function screenBox() {
  const { box } = region;
  const sx = window.innerWidth / payload.width;
  const sy = window.innerHeight / payload.height;
  return { left: box.x * sx, top: box.y * sy, width: box.width * sx, height: box.height * sy };
}

function renderSelection() {
  const shown = screenBox();
  selection.style.left = `${shown.left}px`;
  selection.style.top = `${shown.top}px`;
  selection.style.width = `${shown.width}px`;
  selection.style.height = `${shown.height}px`;
  byId('dimensions').textContent = `${roundHalfUp(region.box.width)} × ${roundHalfUp(region.box.height)} px`;
}

// The resize handle under the pointer, by its compass name, or null.
function handleAt(event) {
  const position = pointerPosition(event);
  const shown = screenBox();
  for (const name of HANDLE_NAMES) {
    const hx = name.includes('w')
      ? shown.left
      : name.includes('e')
        ? shown.left + shown.width
        : shown.left + shown.width / 2;
    const hy = name.includes('n')
      ? shown.top
      : name.includes('s')
        ? shown.top + shown.height
        : shown.top + shown.height / 2;
    if (Math.hypot(position.clientX - hx, position.clientY - hy) <= HANDLE_RADIUS) return name;
  }
  return null;
}

// Keeps the selection at least the smallest size and wholly on the image.
function constrainBox() {
  const { box } = region;
  box.width = clamp(box.width, MIN_REGION_SIZE, payload.width);
  box.height = clamp(box.height, MIN_REGION_SIZE, payload.height);
  box.x = clamp(box.x, 0, payload.width - box.width);
  box.y = clamp(box.y, 0, payload.height - box.height);
}

// A new size about the same centre; an empty or unreadable value is the smallest size.
function setSelectionSize(width, height) {
  const readSize = (value) => {
    const number = Number(value);
    return !number || Number.isNaN(number) ? MIN_REGION_SIZE : number;
  };
  const { box } = region;
  const centreX = box.x + box.width / 2;
  const centreY = box.y + box.height / 2;
  box.width = clamp(readSize(width), MIN_REGION_SIZE, payload.width);
  box.height = clamp(readSize(height), MIN_REGION_SIZE, payload.height);
  box.x = centreX - box.width / 2;
  box.y = centreY - box.height / 2;
  constrainBox();
  renderSelection();
}

function storeSelectionSize() {
  core
    .call_command('update_selection_size', {
      width: roundHalfUp(region.box.width),
      height: roundHalfUp(region.box.height),
    })
    .then(() => {
      sizeMenu.hidden = true;
    }, ignore);
}

function openSizeMenu(event) {
  const position = pointerPosition(event);
  widthInput.value = String(roundHalfUp(region.box.width));
  heightInput.value = String(roundHalfUp(region.box.height));
  sizeMenu.style.left = `${clamp(position.clientX, 10, window.innerWidth - 304)}px`;
  sizeMenu.style.top = `${clamp(position.clientY, 10, window.innerHeight - 390)}px`;
  sizeMenu.hidden = false;
}

// The first confirm ends the selecting: a double click or a burst of confirms hands back one
// selection. A refused one may be tried again.
let confirmed = false;

function captureRegion() {
  if (confirmed) return;
  confirmed = true;
  // Halves round up, each value on its own. A rectangle that rounding pushed past the right or
  // bottom edge is slid back inside, so a selection that ends on the last pixel is never refused.
  const { box } = region;
  let width = Math.max(0, roundHalfUp(box.width));
  let height = Math.max(0, roundHalfUp(box.height));
  let x = Math.max(0, roundHalfUp(box.x));
  let y = Math.max(0, roundHalfUp(box.y));
  width = Math.min(width, payload.width);
  height = Math.min(height, payload.height);
  x = Math.min(x, payload.width - width);
  y = Math.min(y, payload.height - height);
  core.call_command('complete_region', { rect: { x, y, width, height } }).catch((error) => {
    confirmed = false;
    notify(String(error), true);
  });
}

// A press of the fixed tool: on a handle it resizes, inside the box it moves (or, without a drag,
// confirms), elsewhere it draws a new box.
function beginGesture(event) {
  if (event.button !== 0 || targetIn(event, '#size-menu, #region-toolbar')) return;
  sizeMenu.hidden = true;
  const point = sourcePoint(event);
  const handle = handleAt(event);
  if (handle) {
    region.gesture = { type: 'resize', handle, start: point, startBox: { ...region.box } };
  } else if (isInside(point, region.box)) {
    region.gesture = { type: 'move', start: point, startBox: { ...region.box }, moved: false };
  } else {
    region.box = { x: point.x, y: point.y, width: MIN_REGION_SIZE, height: MIN_REGION_SIZE };
    constrainBox();
    renderSelection();
    region.gesture = { type: 'draw', start: point };
  }
  event.preventDefault();
}

function continueGesture(event) {
  const { gesture } = region;
  if (!gesture) return;
  const point = sourcePoint(event);
  const dx = point.x - gesture.start.x;
  const dy = point.y - gesture.start.y;
  if (gesture.type === 'move') {
    if (Math.abs(dx) > MOVE_THRESHOLD || Math.abs(dy) > MOVE_THRESHOLD) gesture.moved = true;
    // Until the press has become a drag the box stays put, so a click confirms exactly the
    // rectangle that was on screen, not one nudged by a trembling hand.
    if (!gesture.moved) return;
    region.box = { ...gesture.startBox, x: gesture.startBox.x + dx, y: gesture.startBox.y + dy };
  } else if (gesture.type === 'draw') {
    region.box = {
      x: Math.min(gesture.start.x, point.x),
      y: Math.min(gesture.start.y, point.y),
      width: Math.max(MIN_REGION_SIZE, Math.abs(dx)),
      height: Math.max(MIN_REGION_SIZE, Math.abs(dy)),
    };
  } else {
    region.box = resizedBox(gesture, dx, dy);
  }
  constrainBox();
  renderSelection();
}

// The box of a resize gesture: the handle's edges follow the pointer, never closer to the
// opposite edge than the smallest size and never off the image.
function resizedBox(gesture, dx, dy) {
  const start = gesture.startBox;
  let left = start.x;
  let top = start.y;
  let right = start.x + start.width;
  let bottom = start.y + start.height;
  if (gesture.handle.includes('w')) left = clamp(left + dx, 0, right - MIN_REGION_SIZE);
  if (gesture.handle.includes('e')) right = clamp(right + dx, left + MIN_REGION_SIZE, payload.width);
  if (gesture.handle.includes('n')) top = clamp(top + dy, 0, bottom - MIN_REGION_SIZE);
  if (gesture.handle.includes('s')) bottom = clamp(bottom + dy, top + MIN_REGION_SIZE, payload.height);
  return { x: left, y: top, width: right - left, height: bottom - top };
}

function endGesture() {
  const ended = region.gesture;
  region.gesture = null;
  if (ended && ended.type === 'move' && !ended.moved) captureRegion();
}

function spanVariable(point) {
  const anchor = region.variableAnchor;
  region.box = {
    x: Math.min(anchor.x, point.x),
    y: Math.min(anchor.y, point.y),
    width: Math.max(2, Math.abs(point.x - anchor.x)),
    height: Math.max(2, Math.abs(point.y - anchor.y)),
  };
  selection.hidden = false;
  renderSelection();
}

function trackVariable(event) {
  if (targetIn(event, '#region-toolbar')) return;
  const position = pointerPosition(event);
  const guideX = byId('guide-x');
  const guideY = byId('guide-y');
  guideX.style.top = `${position.clientY}px`;
  guideY.style.left = `${position.clientX}px`;
  guideX.hidden = false;
  guideY.hidden = false;
  if (region.variableAnchor) spanVariable(sourcePoint(event));
}

// The first click sets the start corner, the second captures.
function clickVariable(event) {
  if (event.button !== 0 || targetIn(event, '#region-toolbar')) return;
  event.preventDefault();
  if (region.variableAnchor) {
    trackVariable(event);
    captureRegion();
    return;
  }
  const position = pointerPosition(event);
  const anchorDot = byId('variable-anchor');
  region.variableAnchor = sourcePoint(event);
  anchorDot.style.left = `${position.clientX}px`;
  anchorDot.style.top = `${position.clientY}px`;
  anchorDot.hidden = false;
  setText(toolbarHint, 'region_end');
  trackVariable(event);
}

// Selects the topmost window under the pointer, or nothing when there is none.
function trackWindow(event) {
  if (targetIn(event, '#region-toolbar')) return;
  const point = sourcePoint(event);
  const found = (payload.windows || []).find((candidate) => isInside(point, candidate));
  if (!found) {
    selection.hidden = true;
    return;
  }
  const windowTitle = byId('window-title');
  region.box = { x: found.x, y: found.y, width: found.width, height: found.height };
  windowTitle.textContent = found.title || '';
  windowTitle.hidden = !found.title;
  selection.hidden = false;
  renderSelection();
}

function clickWindow(event) {
  if (event.button !== 0 || targetIn(event, '#region-toolbar') || selection.hidden) return;
  event.preventDefault();
  trackWindow(event);
  if (!selection.hidden) captureRegion();
}

function openSizeMenuOnSelection(event) {
  event.preventDefault();
  if (region.tool !== 'fixed' || targetIn(event, '#size-menu, #region-toolbar')) return;
  if (isInside(sourcePoint(event), region.box)) openSizeMenu(event);
}

function captureOnDoubleClick(event) {
  if (region.tool === 'variable' || selection.hidden || targetIn(event, '#size-menu, #region-toolbar')) return;
  if (isInside(sourcePoint(event), region.box)) captureRegion();
}

function regionKey(event) {
  if (event.key === 'Escape') {
    event.preventDefault();
    closeOverlay();
  } else if (event.key === 'Enter') {
    if (region.tool === 'fixed' && (sizeMenu.hidden || !sizeMenu.contains(document.activeElement))) {
      // Keeps a focused tool-bar button from also acting on the same key.
      event.preventDefault();
      captureRegion();
    } else if (region.tool === 'variable' && region.variableAnchor) {
      event.preventDefault();
      captureRegion();
    }
  }
}

function initColorPicker() {
  const ringRadius = 75;
  const ring = byId('color-ring');
  const live = byId('live-color');
  const card = byId('color-result');
  let current = { r: 0, g: 0, b: 0, hex: '#000000', rgb: 'rgb(0, 0, 0)', hsl: 'hsl(0, 0%, 0%)' };
  let locked = false;

  const isControl = (event) => targetIn(event, '#color-result, .color-tip');

  function positionPreview(position) {
    const w = live.offsetWidth || 176;
    const h = live.offsetHeight || 48;
    const room = ringRadius + 14;
    const below = position.clientY + room + h + 12 <= window.innerHeight;
    live.style.left = `${clamp(position.clientX - w / 2, 12, Math.max(12, window.innerWidth - w - 12))}px`;
    live.style.top = `${below ? position.clientY + room : Math.max(12, position.clientY - room - h)}px`;
  }

  function sample(event) {
    const point = sourcePoint(event);
    const x = clamp(Math.floor(point.x), 0, payload.width - 1);
    const y = clamp(Math.floor(point.y), 0, payload.height - 1);
    const { r, g, b } = pixelAt(x, y);
    current = { r, g, b, hex: hexText(r, g, b), rgb: rgbText(r, g, b), hsl: rgbToHsl(r, g, b) };
    const position = pointerPosition(event);
    ring.style.left = `${position.clientX - ringRadius}px`;
    ring.style.top = `${position.clientY - ringRadius}px`;
    ring.style.borderColor = current.hex;
    positionPreview(position);
    byId('live-swatch').style.background = current.hex;
    byId('live-hex').textContent = current.hex;
    byId('live-rgb').textContent = current.rgb;
    ring.hidden = false;
    live.hidden = false;
  }

  // A pick made before the pixels have come is done once they have.
  let pendingPick = null;

  function update(event) {
    if (locked || isControl(event) || !screenDrawn) return;
    sample(event);
  }

  function choose(event) {
    if (event.button !== 0 || isControl(event)) return;
    event.preventDefault();
    const position = pointerPosition(event);
    pick({ clientX: position.clientX, clientY: position.clientY, precise: true });
  }

  function pick(position) {
    if (!screenDrawn) {
      pendingPick = position;
      locked = true;
      return;
    }
    sample(position);
    locked = true;
    document.body.classList.add('locked');
    live.hidden = true;
    byId('result-swatch').style.background = current.hex;
    byId('result-hex').textContent = current.hex;
    byId('result-rgb').textContent = current.rgb;
    byId('result-hsl').textContent = current.hsl;
    card.hidden = false;
    const hex = current.hex;
    writeClipboard(hex).then(
      () => notify(`${hex} ${I18N.t('copied')}`),
      () => notify(hex),
    );
  }

  function copyText(button) {
    const text = current[button.dataset.copy];
    writeClipboard(text).then(
      () => notify(`${text} ${I18N.t('copied')}`),
      () => notify('Copy failed', true),
    );
  }

  onScreenDrawn = () => {
    const waiting = pendingPick;
    pendingPick = null;
    if (waiting) pick(waiting);
    else if (lastPointer && !locked) sample({ ...lastPointer, precise: true });
  };
  document.body.classList.add('color-mode');
  window.addEventListener('pointermove', update);
  window.addEventListener('click', choose, true);
  for (const button of card.querySelectorAll('[data-copy]')) {
    button.addEventListener('click', () => copyText(button));
  }
  byId('pick-again').addEventListener('click', () => {
    locked = false;
    card.hidden = true;
    document.body.classList.remove('locked');
    live.hidden = false;
  });
  byId('done-color').addEventListener('click', closeOverlay);
  byId('cancel-color').addEventListener('click', closeOverlay);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeOverlay();
  });
  byId('color-ui').hidden = false;
}

function initMagnifier() {
  const zoomLevels = [2, 4, 8, 12, 16];
  let zoomIndex = 1;
  let lastEvent = null;
  const lens = byId('lens');
  const readout = byId('magnifier-readout');
  const lensContext = preparePixelCanvas(lens.querySelector('canvas'), 288);

  function render(event) {
    if (targetIn(event, '.color-tip')) return;
    const position = pointerPosition(event);
    lastEvent = { clientX: position.clientX, clientY: position.clientY, target: event.target, precise: true };
    if (!screenDrawn) return;
    const zoom = zoomLevels[zoomIndex];
    drawCrispZoom(lensContext, sourcePoint(lastEvent), 288 / zoom);
    const below = position.clientY + 332 < window.innerHeight;
    const left = position.clientX + 322 < window.innerWidth ? position.clientX + 24 : position.clientX - 318;
    const top = below ? position.clientY + 24 : position.clientY - 318;
    lens.style.left = `${left}px`;
    lens.style.top = `${top}px`;
    lens.hidden = false;
    readout.style.left = `${Math.max(10, Math.min(left + 68, window.innerWidth - 178))}px`;
    readout.style.top = `${below ? top + 302 : top - 44}px`;
    readout.querySelector('strong').textContent = `${zoom}×`;
  }

  onScreenDrawn = () => {
    if (lastEvent) render(lastEvent);
    else if (lastPointer) render({ ...lastPointer, target: document.body, precise: true });
  };
  document.body.classList.add('magnifier-mode');
  const title = document.querySelector('.color-tip strong');
  title.removeAttribute('data-i18n');
  title.textContent = 'Magnifier';
  setText(document.querySelector('.color-tip small'), 'magnifier_hint');
  setText(readout.querySelector('span'), 'zoom_help');
  byId('live-color').hidden = true;
  readout.hidden = false;

  window.addEventListener('pointermove', render);
  window.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || targetIn(event, '.color-tip')) return;
    zoomIndex = (zoomIndex + 1) % zoomLevels.length;
    render(event);
  });
  window.addEventListener(
    'wheel',
    (event) => {
      event.preventDefault();
      zoomIndex = clamp(zoomIndex + (event.deltaY < 0 ? 1 : -1), 0, zoomLevels.length - 1);
      render(lastEvent || event);
    },
    { passive: false },
  );
  byId('cancel-color').addEventListener('click', closeOverlay);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeOverlay();
  });
  byId('color-ui').hidden = false;
}

loadScreen();
