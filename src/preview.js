'use strict';

// The preview window: the finished capture at a zoom that reaches one image pixel per physical
// screen pixel at 100 %, and the ways to keep it.

const TOAST_TIME = 2600;

let data = null;
let selectedFormat = 'png';
let saving = false;
let closing = false;
let closeSent = false;

const image = byId('preview-image');
const imageViewport = byId('viewport');
const slider = byId('zoom');

const notify = toastNotifier(TOAST_TIME);

function setFormat(format) {
  selectedFormat = format;
  for (const button of document.querySelectorAll('[data-format]')) {
    button.classList.toggle('active', button.dataset.format === format);
  }
  core.call_command('set_format', { format }).catch((error) => notify(String(error), true));
}

function updateZoom(value) {
  const number = Number(value);
  const percent = clamp(Number.isFinite(number) ? number : 100, 10, 200);
  slider.value = String(percent);
  byId('zoom-value').textContent = `${percent}%`;
  if (!data) return;
  image.style.width = `${(data.width * percent) / 100 / pixelRatio()}px`;
  image.style.height = 'auto';
}

function fitImage() {
  if (!data) return;
  const scale = pixelRatio();
  const roomWidth = imageViewport.clientWidth - 70;
  const roomHeight = imageViewport.clientHeight - 70;
  const ratio = Math.min(roomWidth / (data.width / scale), roomHeight / (data.height / scale));
  const percent = Math.min(100, Math.floor(100 * ratio));
  updateZoom(Math.max(10, percent));
}

function memoryText(width, height) {
  const mebibytes = (width * height * 4) / 1048576;
  return mebibytes < 1 ? `${Math.round(mebibytes * 1024)} KB` : `${mebibytes.toFixed(1)} MB`;
}

function showFolder(folder) {
  const label = byId('save-directory');
  label.textContent = folder;
  label.title = folder;
}

async function save(saveAs) {
  if (saving || closing) return;
  saving = true;
  try {
    const path = await core.call_command('save_preview', { format: selectedFormat, saveAs });
    byId('saved-path').textContent = path;
    byId('saved-path').title = path;
    byId('saved-message').hidden = false;
    notify(I18N.t('image_saved'));
    closing = true;
    setTimeout(returnToMain, 1100);
  } catch (error) {
    const text = String(error);
    const lowered = text.toLowerCase();
    // A closed dialog is a choice, not a failure.
    if (!lowered.includes('cancel') && !lowered.includes('geannuleerd')) notify(text, true);
  } finally {
    saving = false;
  }
}

async function copyImage() {
  try {
    if (!data) throw new Error('no preview');
    const response = await fetch(core.file_url(data.imagePath));
    if (!response.ok) throw new Error(`status ${response.status}`);
    const bytes = await response.blob();
    // The local-file scheme may not label the body; the clipboard wants it typed.
    const png = new Blob([bytes], { type: 'image/png' });
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
    notify(I18N.t('image_copied'));
  } catch {
    notify('Image copy is not available on this system', true);
  }
}

async function chooseFolder() {
  try {
    showFolder(await core.call_command('choose_save_directory'));
  } catch (error) {
    const text = String(error);
    if (!text.toLowerCase().includes('cancel')) notify(text, true);
  }
}

function returnToMain() {
  if (closeSent) return;
  if (saving) {
    // The file is not written yet; closing now would lose the capture.
    notify(I18N.t('save_dialog_open'), true);
    return;
  }
  closeSent = true;
  closeAndReopenMain('preview').catch(ignore);
}

// The root's "data-tool-shown" tells the shell, and the style sheet, that the page's own picture
// is on show: the window's backdrop beneath it is no longer needed.
function markShown() {
  document.documentElement.setAttribute('data-tool-shown', '');
}

function markShownOnceDrawn() {
  requestAnimationFrame(() => requestAnimationFrame(markShown));
}

async function load() {
  // The window's backdrop is the picture it was made with; a reload shows a newer capture.
  const navigation = performance.getEntriesByType('navigation')[0];
  if (navigation && navigation.type === 'reload') markShown();
  try {
    data = await core.call_command('get_preview');
  } catch (error) {
    markShown();
    notify(String(error), true);
    return;
  }
  I18N.apply(data.language);
  image.addEventListener('load', () => {
    fitImage();
    // A large image is decoded apart from its load: until then a frame paints none of it.
    image.decode().catch(ignore).then(markShownOnceDrawn);
  });
  image.addEventListener('error', markShown);
  image.src = `${core.file_url(data.imagePath)}?v=${Date.now()}`;
  const dimensions = byId('dimensions');
  dimensions.removeAttribute('data-i18n');
  dimensions.textContent = `${data.width} × ${data.height} pixels`;
  byId('detail-size').textContent = `${data.width} × ${data.height} px`;
  byId('detail-memory').textContent = memoryText(data.width, data.height);
  showFolder(data.saveDirectory);
  setFormat(data.format);
}

slider.addEventListener('input', () => updateZoom(slider.value));
byId('zoom-out').addEventListener('click', () => updateZoom(Number(slider.value) - 10));
byId('zoom-in').addEventListener('click', () => updateZoom(Number(slider.value) + 10));
window.addEventListener('resize', () => updateZoom(slider.value));
for (const button of document.querySelectorAll('[data-format]')) {
  button.addEventListener('click', () => setFormat(button.dataset.format));
}
byId('save').addEventListener('click', () => save(false));
byId('save-as').addEventListener('click', () => save(true));
byId('cancel-preview').addEventListener('click', returnToMain);
byId('close').addEventListener('click', returnToMain);
byId('copy-image').addEventListener('click', copyImage);
byId('open-folder').addEventListener('click', chooseFolder);
byId('new-region').addEventListener('click', () => {
  core.call_command('start_tool', { mode: 'region' }).catch(ignore);
});
window.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') {
    event.preventDefault();
    returnToMain();
  } else if (event.key === 'Enter') {
    // A focused button or field keeps Enter for itself.
    if (event.target instanceof Element && event.target.closest('button, input')) return;
    event.preventDefault();
    save(false);
  }
});
// On a monitor of another scale the zoom is applied again, so that 100 % stays one image pixel
// per screen pixel.
watchPixelRatio(() => updateZoom(slider.value));
load();
