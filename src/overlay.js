'use strict';

// The overlay over the frozen screen: three selecting tools, the colour picker and the magnifier.
// Everything is worked out in image pixels; the page only maps pointer positions onto them.

const core = window.__PICTAVO__.core;
const mode = new URLSearchParams(location.search).get('mode') || 'region';
let payload = null;
let toastTimer = null;
let screenContext = null;

// Click, double-click, context-menu and wheel events carry whole CSS pixels, pointer events carry
// fractions. On a scaled display one CSS pixel spans several image pixels, so the whole-pixel
// position of a click can name a neighbour of the pixel under the pointer. The last pointer
// event's position is kept and used for any event that happened at (nearly) the same spot.
let lastPointer = null;
for (const type of ['pointermove', 'pointerdown', 'pointerup']) {
  window.addEventListener(type, (event) => {
    lastPointer = { clientX: event.clientX, clientY: event.clientY };
  }, true);
}

const byId = (id) => document.getElementById(id);

function targetIn(event, selector) {
  const target = event.target;
  return target instanceof Element && target.closest(selector) !== null;
}

function setText(element, key) {
  element.dataset.i18n = key;
  element.textContent = I18N.t(key);
}

function notify(message, error = false) {
  const toast = byId('toast');
  clearTimeout(toastTimer);
  toast.textContent = message;
  toast.classList.toggle('error', Boolean(error));
  toast.classList.add('visible');
  toastTimer = setTimeout(() => toast.classList.remove('visible'), 2200);
}

function clamp(value, min, max) {
  return Math.min(max, Math.max(min, value));
}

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
    x: snapToPixelEdge(position.clientX * payload.width / window.innerWidth),
    y: snapToPixelEdge(position.clientY * payload.height / window.innerHeight),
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

function pixelRatio() {
  return Math.max(1, window.devicePixelRatio || 1);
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
  context.drawImage(byId('screen'), left, top, n, n, 0, 0, side, side);
  if (withGrid) {
    context.beginPath();
    for (let i = 1; i < n; i += 1) {
      const at = Math.round(i * side / n) + 0.5;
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

function pixelAt(x, y) {
  const data = screenContext.getImageData(x, y, 1, 1).data;
  return { r: data[0], g: data[1], b: data[2] };
}

function hexText(r, g, b) {
  return `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('').toUpperCase()}`;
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
  // The core brings the main window back once this one is gone, also when the page goes
  // before its own reopen_main is read.
  core.call_command('close_window', { label: 'capture', reopenMain: true }).then(
    () => core.call_command('reopen_main').catch(() => {}),
    () => {},
  );
}

const loadFailure = 'The captured screen could not be loaded';

function decodeImage(url) {
  const image = new Image();
  image.src = url;
  return image.decode().then(() => image, () => {
    throw new Error(loadFailure);
  });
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

async function drawFrame(response, canvas) {
  const buffer = await response.arrayBuffer();
  const pixels = bmpPixels(buffer);
  canvas.width = payload.width;
  canvas.height = payload.height;
  screenContext = canvas.getContext('2d', { willReadFrequently: true });
  if (pixels) {
    screenContext.putImageData(pixels, 0, 0);
    return;
  }
  const url = URL.createObjectURL(new Blob([buffer], { type: response.headers.get('Content-Type') || '' }));
  try {
    screenContext.drawImage(await decodeImage(url), 0, 0);
  } finally {
    URL.revokeObjectURL(url);
  }
}

async function loadScreen() {
  const loading = byId('loading');
  try {
    payload = await core.call_command('get_capture');
  } catch (error) {
    loading.textContent = String(error);
    loading.classList.add('failed');
    return;
  }
  I18N.apply(payload.language);
  try {
    const response = await fetch(`${core.file_url(payload.imagePath)}?v=${Date.now()}`);
    if (!response.ok) throw new Error(`The captured screen could not be loaded (${response.status})`);
    await drawFrame(response, byId('screen'));
  } catch (error) {
    loading.textContent = String(error);
    loading.classList.add('failed');
    return;
  }
  loading.remove();
  if (mode === 'color') initColorPicker();
  else if (mode === 'magnifier') initMagnifier();
  else initRegion();
}

function initRegion() {
  const tool = mode === 'variable' || mode === 'window' ? mode : 'fixed';
  const minSize = 16;
  const handleRadius = 12;
  const moveThreshold = 3;
  const handleNames = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];
  const selection = byId('selection');
  const dimensions = byId('dimensions');
  const windowTitle = byId('window-title');
  const menu = byId('size-menu');
  const widthInput = byId('custom-width');
  const heightInput = byId('custom-height');
  const guideX = byId('guide-x');
  const guideY = byId('guide-y');
  const anchorDot = byId('variable-anchor');
  const toolbarTitle = document.querySelector('#region-toolbar .mode-title strong');
  const toolbarHint = document.querySelector('#region-toolbar .mode-title small');
  const magnifierContext = preparePixelCanvas(document.querySelector('#region-magnifier canvas'), 168);
  const magnifierPosition = byId('magnifier-position');

  let box = { x: 0, y: 0, width: 0, height: 0 };
  let gesture = null;
  let variablePhase = 0;
  let variableAnchor = null;

  function renderMagnifier(event) {
    const centre = drawCrispZoom(magnifierContext, sourcePoint(event), 21, true);
    const { r, g, b } = pixelAt(centre.x, centre.y);
    magnifierPosition.textContent = `${hexText(r, g, b)} · ${centre.x}, ${centre.y}`;
  }

  function screenBox() {
    const sx = window.innerWidth / payload.width;
    const sy = window.innerHeight / payload.height;
    return { left: box.x * sx, top: box.y * sy, width: box.width * sx, height: box.height * sy };
  }

  function render() {
    const shown = screenBox();
    selection.style.left = `${shown.left}px`;
    selection.style.top = `${shown.top}px`;
    selection.style.width = `${shown.width}px`;
    selection.style.height = `${shown.height}px`;
    dimensions.textContent = `${roundHalfUp(box.width)} × ${roundHalfUp(box.height)} px`;
  }

  function handleAt(event) {
    const position = pointerPosition(event);
    const shown = screenBox();
    for (const name of handleNames) {
      const hx = name.includes('w') ? shown.left : name.includes('e') ? shown.left + shown.width : shown.left + shown.width / 2;
      const hy = name.includes('n') ? shown.top : name.includes('s') ? shown.top + shown.height : shown.top + shown.height / 2;
      if (Math.hypot(position.clientX - hx, position.clientY - hy) <= handleRadius) return name;
    }
    return null;
  }

  function constrain() {
    box.width = clamp(box.width, minSize, payload.width);
    box.height = clamp(box.height, minSize, payload.height);
    box.x = clamp(box.x, 0, payload.width - box.width);
    box.y = clamp(box.y, 0, payload.height - box.height);
  }

  function setSize(width, height) {
    const readSize = (value) => {
      const number = Number(value);
      return !number || Number.isNaN(number) ? minSize : number;
    };
    const centreX = box.x + box.width / 2;
    const centreY = box.y + box.height / 2;
    box.width = clamp(readSize(width), minSize, payload.width);
    box.height = clamp(readSize(height), minSize, payload.height);
    box.x = centreX - box.width / 2;
    box.y = centreY - box.height / 2;
    constrain();
    render();
  }

  function storeSize() {
    core.call_command('update_selection_size', {
      width: roundHalfUp(box.width),
      height: roundHalfUp(box.height),
    }).then(() => { menu.hidden = true; }, () => {});
  }

  function openMenu(event) {
    const position = pointerPosition(event);
    widthInput.value = String(roundHalfUp(box.width));
    heightInput.value = String(roundHalfUp(box.height));
    menu.style.left = `${clamp(position.clientX, 10, window.innerWidth - 304)}px`;
    menu.style.top = `${clamp(position.clientY, 10, window.innerHeight - 390)}px`;
    menu.hidden = false;
  }

  function capture() {
    // Halves round up, each value on its own. A rectangle that rounding pushed past the right or
    // bottom edge is slid back inside, so a selection that ends on the last pixel is never refused.
    let width = Math.max(0, roundHalfUp(box.width));
    let height = Math.max(0, roundHalfUp(box.height));
    let x = Math.max(0, roundHalfUp(box.x));
    let y = Math.max(0, roundHalfUp(box.y));
    width = Math.min(width, payload.width);
    height = Math.min(height, payload.height);
    x = Math.min(x, payload.width - width);
    y = Math.min(y, payload.height - height);
    core.call_command('complete_region', { rect: { x, y, width, height } })
      .catch((error) => notify(String(error), true));
  }

  function begin(event) {
    if (event.button !== 0 || targetIn(event, '#size-menu, #region-toolbar')) return;
    menu.hidden = true;
    const point = sourcePoint(event);
    const handle = handleAt(event);
    if (handle) {
      gesture = { type: 'resize', handle, start: point, startBox: { ...box } };
    } else if (isInside(point, box)) {
      gesture = { type: 'move', start: point, startBox: { ...box }, moved: false };
    } else {
      box = { x: point.x, y: point.y, width: minSize, height: minSize };
      constrain();
      render();
      gesture = { type: 'draw', start: point };
    }
    event.preventDefault();
  }

  function move(event) {
    if (!gesture) return;
    const point = sourcePoint(event);
    const dx = point.x - gesture.start.x;
    const dy = point.y - gesture.start.y;
    if (gesture.type === 'move') {
      if (Math.abs(dx) > moveThreshold || Math.abs(dy) > moveThreshold) gesture.moved = true;
      // Until the press has become a drag the box stays put, so a click confirms exactly the
      // rectangle that was on screen, not one nudged by a trembling hand.
      if (!gesture.moved) return;
      box = { ...gesture.startBox, x: gesture.startBox.x + dx, y: gesture.startBox.y + dy };
    } else if (gesture.type === 'draw') {
      box = {
        x: Math.min(gesture.start.x, point.x),
        y: Math.min(gesture.start.y, point.y),
        width: Math.max(minSize, Math.abs(dx)),
        height: Math.max(minSize, Math.abs(dy)),
      };
    } else {
      const start = gesture.startBox;
      let left = start.x;
      let top = start.y;
      let right = start.x + start.width;
      let bottom = start.y + start.height;
      if (gesture.handle.includes('w')) left = clamp(left + dx, 0, right - minSize);
      if (gesture.handle.includes('e')) right = clamp(right + dx, left + minSize, payload.width);
      if (gesture.handle.includes('n')) top = clamp(top + dy, 0, bottom - minSize);
      if (gesture.handle.includes('s')) bottom = clamp(bottom + dy, top + minSize, payload.height);
      box = { x: left, y: top, width: right - left, height: bottom - top };
    }
    constrain();
    render();
  }

  function release() {
    const ended = gesture;
    gesture = null;
    if (ended && ended.type === 'move' && !ended.moved) capture();
  }

  function spanVariable(point) {
    box = {
      x: Math.min(variableAnchor.x, point.x),
      y: Math.min(variableAnchor.y, point.y),
      width: Math.max(2, Math.abs(point.x - variableAnchor.x)),
      height: Math.max(2, Math.abs(point.y - variableAnchor.y)),
    };
    selection.hidden = false;
    render();
  }

  function trackVariable(event) {
    if (targetIn(event, '#region-toolbar')) return;
    const position = pointerPosition(event);
    guideX.style.top = `${position.clientY}px`;
    guideY.style.left = `${position.clientX}px`;
    guideX.hidden = false;
    guideY.hidden = false;
    if (variablePhase === 1) spanVariable(sourcePoint(event));
  }

  function clickVariable(event) {
    if (event.button !== 0 || targetIn(event, '#region-toolbar')) return;
    event.preventDefault();
    if (variablePhase === 0) {
      const position = pointerPosition(event);
      variableAnchor = sourcePoint(event);
      variablePhase = 1;
      anchorDot.style.left = `${position.clientX}px`;
      anchorDot.style.top = `${position.clientY}px`;
      anchorDot.hidden = false;
      setText(toolbarHint, 'region_end');
      trackVariable(event);
    } else {
      trackVariable(event);
      capture();
    }
  }

  function trackWindow(event) {
    if (targetIn(event, '#region-toolbar')) return;
    const point = sourcePoint(event);
    const found = (payload.windows || []).find((candidate) => isInside(point, candidate));
    if (!found) {
      selection.hidden = true;
      return;
    }
    box = { x: found.x, y: found.y, width: found.width, height: found.height };
    windowTitle.textContent = found.title || '';
    windowTitle.hidden = !found.title;
    selection.hidden = false;
    render();
  }

  function clickWindow(event) {
    if (event.button !== 0 || targetIn(event, '#region-toolbar') || selection.hidden) return;
    event.preventDefault();
    trackWindow(event);
    if (!selection.hidden) capture();
  }

  if (tool === 'fixed') {
    const width = Math.min(payload.selectionWidth || 440, payload.width);
    const height = Math.min(payload.selectionHeight || 440, payload.height);
    box = {
      x: roundHalfUp((payload.width - width) / 2),
      y: roundHalfUp((payload.height - height) / 2),
      width,
      height,
    };
    setText(byId('selection-hint').querySelector('b'), 'right_click');
    setText(byId('selection-hint').querySelector('span'), 'right_click_hint');
    byId('selection-hint').hidden = false;
    selection.hidden = false;
    render();
    window.addEventListener('pointerdown', begin);
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', release);
    byId('capture-region').addEventListener('click', capture);
    byId('close-size').addEventListener('click', () => { menu.hidden = true; });
    byId('apply-size').addEventListener('click', () => {
      setSize(widthInput.value, heightInput.value);
      storeSize();
    });
    for (const preset of menu.querySelectorAll('[data-size]')) {
      preset.addEventListener('click', () => {
        const [width, height] = preset.dataset.size.split('x');
        setSize(width, height);
        storeSize();
      });
    }
  } else if (tool === 'variable') {
    document.body.classList.add('variable-mode');
    setText(toolbarTitle, 'region');
    setText(toolbarHint, 'region_start');
    byId('capture-region').hidden = true;
    window.addEventListener('pointermove', trackVariable);
    window.addEventListener('pointerdown', clickVariable);
  } else {
    document.body.classList.add('window-mode');
    setText(toolbarTitle, 'window');
    setText(toolbarHint, 'window_hint');
    byId('capture-region').hidden = true;
    window.addEventListener('pointermove', trackWindow);
    window.addEventListener('pointerdown', clickWindow);
  }

  window.addEventListener('pointermove', renderMagnifier);
  window.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    if (tool !== 'fixed' || targetIn(event, '#size-menu, #region-toolbar')) return;
    if (isInside(sourcePoint(event), box)) openMenu(event);
  });
  window.addEventListener('dblclick', (event) => {
    if (tool === 'variable' || selection.hidden || targetIn(event, '#size-menu, #region-toolbar')) return;
    if (isInside(sourcePoint(event), box)) capture();
  });
  window.addEventListener('resize', () => {
    if (!selection.hidden) render();
  });
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      closeOverlay();
    } else if (event.key === 'Enter') {
      if (tool === 'fixed' && (menu.hidden || !menu.contains(document.activeElement))) {
        // Keeps a focused tool-bar button from also acting on the same key.
        event.preventDefault();
        capture();
      } else if (tool === 'variable' && variablePhase === 1) {
        event.preventDefault();
        capture();
      }
    }
  });
  byId('cancel-region').addEventListener('click', closeOverlay);
  byId('region-ui').hidden = false;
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

  function update(event) {
    if (locked || isControl(event)) return;
    sample(event);
  }

  function choose(event) {
    if (event.button !== 0 || isControl(event)) return;
    event.preventDefault();
    sample(event);
    locked = true;
    document.body.classList.add('locked');
    live.hidden = true;
    byId('result-swatch').style.background = current.hex;
    byId('result-hex').textContent = current.hex;
    byId('result-rgb').textContent = current.rgb;
    byId('result-hsl').textContent = current.hsl;
    card.hidden = false;
    const hex = current.hex;
    writeClipboard(hex).then(() => notify(`${hex} ${I18N.t('copied')}`), () => notify(hex));
  }

  function copyText(button) {
    const text = current[button.dataset.copy];
    writeClipboard(text).then(() => notify(`${text} ${I18N.t('copied')}`), () => notify('Copy failed', true));
  }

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
  window.addEventListener('wheel', (event) => {
    event.preventDefault();
    zoomIndex = clamp(zoomIndex + (event.deltaY < 0 ? 1 : -1), 0, zoomLevels.length - 1);
    render(lastEvent || event);
  }, { passive: false });
  byId('cancel-color').addEventListener('click', closeOverlay);
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeOverlay();
  });
  byId('color-ui').hidden = false;
}

loadScreen();
