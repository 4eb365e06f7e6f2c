'use strict';
// The editor page. It holds the user's choices (effect, parameters, selection, history) and
// draws; the worker (worker.js) holds the pictures and runs the library. Every edit is a step
// in the command-line tool's chain syntax, so the history can be pasted after `photofx apply`.

const $ = (id) => document.getElementById(id);

// The largest picture the page opens: what the library addresses and, far below that, what a
// browser tab's memory holds several copies of.
const kMaxMegapixels = 50;
const kMaxFileBytes = 256 * 1024 * 1024;

// ---- The worker ---------------------------------------------------------------------------------

const worker = new Worker('worker.js');
const waiting = new Map();
let nextId = 1;

worker.onmessage = (e) => {
  const p = waiting.get(e.data.id);
  waiting.delete(e.data.id);
  if (e.data.ok) p.resolve(e.data);
  else p.reject(Object.assign(new Error(e.data.error), { refused: e.data.refused }));
  showBusy();
};

// A drawn preview's buffer, going back to the worker with the next message for its next result.
let spare = null;

function ask(op, args = {}, transfer = []) {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject });
    if (spare) {
      args = { ...args, spare };
      transfer = [...transfer, spare];
      spare = null;
    }
    worker.postMessage({ id, op, ...args }, transfer);
    showBusy();
  });
}

// ---- State --------------------------------------------------------------------------------------

const ed = {
  effects: [], // the catalogue's entries, ranges resolved for the current picture
  previewScale: 1, // the display copy the worker previews on is this many times smaller
  fileName: 'photo.png', // the opened file's name, as the command names it
  turned: false, // the picture was turned upright by its EXIF orientation
  picture: null, // {width, height}: the picture at history position `pos`
  shown: null, // its display copy as the worker sent it: {pixels, width, height}
  steps: [], // {text, maskName}
  pos: 0, // steps applied
  effect: null, // the effect being edited, or null
  values: {},
  tool: 'none',
  rect: null, // {x, y, w, h}
  ellipse: null, // {cx, cy, rx, ry}
  mask: null, // the brush's selection: one byte per pixel, 1 where painted
  cursor: null, // the keyboard's point on the picture
  before: false, // the picture as opened is shown
  previewPending: false,
  previewing: false,
};

function showBusy() {
  const busy = waiting.size > 0 || ed.previewPending;
  document.body.dataset.busy = busy ? '1' : '0';
  // For scripts that time the page: the work asked for is done (drawn once this task ends).
  if (!busy && !ed.previewing) document.dispatchEvent(new Event('photofx-idle'));
  $('status').textContent = busy ? 'working…' : ed.picture ? `${ed.picture.width} × ${ed.picture.height}` : '';
}

function say(text) {
  const m = $('message');
  m.textContent = text;
  m.hidden = false;
  clearTimeout(say.timer);
  say.timer = setTimeout(() => (m.hidden = true), 8000);
}

// ---- Pixels on canvases -------------------------------------------------------------------------

// The worker's results come in the canvas's byte order, drawn from their own bytes, uncopied.
function toImageData(r) {
  return new ImageData(new Uint8ClampedArray(r.pixels, 0, r.width * r.height * 4), r.width, r.height);
}

// The canvases are the display copy's size; the overlay's selection is drawn over it. (A result
// of another size, a mirrored picture, resizes only the view: nothing is selected on it.)
function setSize(width, height, view = false) {
  let changed = false;
  for (const c of view ? [$('view')] : [$('view'), $('overlay')]) {
    if (c.width !== width || c.height !== height) {
      c.width = width;
      c.height = height;
      changed = true;
    }
  }
  if (changed) drawOverlay();
}

// Draws a result: one of the canvas's size straight, another stretched over it. A result the
// page does not keep (`keep` false) goes back to the worker for the next preview.
function draw(r, keep = false) {
  const view = $('view');
  if (r.width === view.width && r.height === view.height) {
    view.getContext('2d').putImageData(toImageData(r), 0, 0);
  } else {
    // One canvas for results of another size, kept: making one per slider move costs more
    // than the move's own work.
    const small = (draw.small ||= document.createElement('canvas'));
    if (small.width !== r.width || small.height !== r.height) {
      small.width = r.width;
      small.height = r.height;
    }
    small.getContext('2d').putImageData(toImageData(r), 0, 0);
    view.getContext('2d').drawImage(small, 0, 0, view.width, view.height);
  }
  if (!keep) spare = r.pixels;
}

function showCurrent() {
  setSize(ed.shown.width, ed.shown.height);
  draw(ed.shown, true);
  drawOverlay();
}

// ---- Steps as text ------------------------------------------------------------------------------

function findEffect(name) {
  return ed.effects.find((e) => e.name === name);
}

function extentOf(p, width, height) {
  return { width, height, longer: Math.max(width, height) }[p.extent];
}

// The step for the values and selection as they stand. `scale` > 1 writes it for the worker's
// display copy: positions and lengths divided, kept inside the smaller picture's ranges.
function stepText(effect, values, scale = 1) {
  const words = [effect.name];
  const { width, height } = ed.picture;
  for (const p of effect.params) {
    let v = values[p.name];
    if (v === p.default) continue;
    if (scale > 1 && p.extent !== 'none') {
      const full = extentOf(p, width, height);
      const small = extentOf(p, Math.floor(width / scale), Math.floor(height / scale));
      v = Math.max(p.min, Math.min(Math.floor(v / scale), small + (p.max - full)));
    }
    words.push(`--${p.name}`, String(v));
  }
  if (effect.selects !== 'nothing') {
    const d = (v) => Math.floor(v / scale);
    const at = (v) => Math.max(1, Math.floor(v / scale));
    if (ed.rect) words.push('--rect', [d(ed.rect.x), d(ed.rect.y), at(ed.rect.w), at(ed.rect.h)].join(','));
    if (ed.ellipse) {
      const e = ed.ellipse;
      words.push('--ellipse', [d(e.cx), d(e.cy), at(e.rx), at(e.ry)].join(','));
    }
    if (ed.mask && ed.mask.includes(1)) words.push('--mask', `selection-${ed.pos + 1}.png`);
  }
  return words.join(' ');
}

function brushMask(effect) {
  return effect.selects !== 'nothing' && ed.mask && ed.mask.includes(1) ? ed.mask : null;
}

// ---- Running the effect being edited ------------------------------------------------------------

// While a slider moves: the effect's preview on the display copy. At most one preview is with
// the worker; moves meanwhile are folded into the next one.
function schedulePreview() {
  ed.previewPending = true;
  showBusy();
  pumpPreview();
}

// The step a slider's move runs on the display copy: the catalogue's preview ("blur-preview",
// "twirl --fast on", or "" for the effect itself) with the values as they stand.
function previewText() {
  const [name, ...set] = ed.effect.preview ? ed.effect.preview.split(' ') : [ed.effect.name];
  const values = { ...ed.values };
  for (let i = 0; i + 1 < set.length; i += 2) values[set[i].replace(/^--/, '')] = set[i + 1];
  return stepText(findEffect(name), values, ed.previewScale);
}

async function pumpPreview() {
  if (ed.previewing || !ed.previewPending || !ed.effect) return;
  ed.previewPending = false;
  ed.previewing = true;
  try {
    const r = await ask('render', { preview: previewText(), mask: brushMask(ed.effect) });
    if (ed.effect && !ed.before) draw(r);
  } catch (err) {
    say(err.message);
  }
  ed.previewing = false;
  showBusy();
  pumpPreview();
}

// When a slider is let go, a choice made, a selection changed: the full-quality result.
async function renderFull() {
  if (!ed.effect) return;
  ed.previewPending = false;
  try {
    const r = await ask('render', { step: stepText(ed.effect, ed.values), mask: brushMask(ed.effect) });
    if (ed.effect && !ed.before) {
      setSize(r.width, r.height, true);
      draw(r);
    }
  } catch (err) {
    say(err.message);
    if (ed.picture) showCurrent();
  }
}

// A click on an effect. On a picture shown reduced the full-quality result is a run over the whole
// picture, many times the display copy's: the preview a slider's move runs is drawn first. (The
// page stays busy from the one to the other: scripts waiting for it see the full result.)
async function renderFirst() {
  const effect = ed.effect;
  if (ed.previewScale > 1) {
    ed.previewing = true;
    try {
      const r = await ask('render', { preview: previewText(), mask: brushMask(effect) });
      if (ed.effect === effect && !ed.before) draw(r);
    } catch {
      // (The full run says what is wrong.)
    }
    ed.previewing = false;
    if (ed.effect !== effect) return showBusy();
  }
  renderFull();
}

function editEffect(effect) {
  resetBefore();
  ed.effect = effect;
  ed.values = {};
  for (const p of effect.params) ed.values[p.name] = p.default;
  for (const b of document.querySelectorAll('#effects button')) {
    b.classList.toggle('active', b.dataset.effect === effect.name);
    b.setAttribute('aria-pressed', String(b.dataset.effect === effect.name));
  }
  $('controls').hidden = false;
  $('effect-name').textContent = effect.name;
  $('effect-summary').textContent = effect.summary;
  $('effect-note').textContent =
    effect.selects === 'nothing' ? 'Changes the picture’s size: applies to the whole picture.' : '';
  buildParams();
  showHistory();
  renderFirst();
}

function buildParams() {
  const form = $('params');
  form.textContent = '';
  for (const p of ed.effect.params) {
    const label = document.createElement('label');
    label.title = `${p.help} (${p.describe})`;
    label.append(p.name);
    let input;
    const out = document.createElement('output');
    if (p.kind === 'choice') {
      input = document.createElement('select');
      for (const c of p.choices) input.add(new Option(c, c, false, c === ed.values[p.name]));
      input.onchange = () => {
        ed.values[p.name] = input.value;
        renderFull();
      };
    } else {
      input = document.createElement('input');
      input.type = 'range';
      input.min = p.min;
      input.max = p.max;
      input.step = p.kind === 'real' ? (p.max - p.min) / 200 : 1;
      input.value = ed.values[p.name];
      out.textContent = input.value;
      input.oninput = () => {
        ed.values[p.name] = Number(input.value);
        out.textContent = input.value;
        schedulePreview();
      };
      input.onchange = renderFull;
    }
    input.name = p.name;
    input.setAttribute('aria-description', p.help);
    label.append(input, out);
    form.append(label);
  }
}

// Ends editing without applying: the picture as it stands comes back.
function stopEditing() {
  ed.effect = null;
  ed.previewPending = false;
  $('controls').hidden = true;
  for (const b of document.querySelectorAll('#effects button')) {
    b.classList.remove('active');
    b.setAttribute('aria-pressed', 'false');
  }
  if (ed.picture) showCurrent();
  showHistory();
  showBusy();
}

async function applyEffect() {
  if (!ed.effect) return false;
  const text = stepText(ed.effect, ed.values);
  const mask = brushMask(ed.effect);
  try {
    const r = await ask('commit', { step: text, mask });
    ed.steps.length = ed.pos;
    ed.steps.push({ text, maskName: mask ? `selection-${ed.pos + 1}.png` : null });
    ed.pos += 1;
    await arrive(r);
    return true;
  } catch (err) {
    say(err.message);
    return false;
  }
}

// A picture from the worker becomes the current one (after a step, an undo, a redo).
async function arrive(r) {
  const resized = !ed.picture || r.fullWidth !== ed.picture.width || r.fullHeight !== ed.picture.height;
  ed.picture = { width: r.fullWidth, height: r.fullHeight };
  ed.shown = r;
  ed.previewScale = r.previewScale;
  if (resized) {
    ed.effects = (await ask('catalogue', { width: r.fullWidth, height: r.fullHeight })).catalogue.effects;
    clearSelection();
  }
  resetBefore();
  stopEditing();
}

async function go(pos) {
  if (pos < 0 || pos > ed.steps.length || pos === ed.pos) return;
  try {
    const r = await ask('go', { index: pos });
    ed.pos = pos;
    await arrive(r);
  } catch (err) {
    say(err.message);
  }
}

// Undo while an effect is being tried cancels only that: the steps applied stay.
function undo() {
  if (ed.effect) stopEditing();
  else go(ed.pos - 1);
}

// ---- History ------------------------------------------------------------------------------------

// A word as a shell reads it back: file names with spaces or quotes are quoted.
function shellWord(w) {
  return /^[\w@%+=:,./-]+$/.test(w) ? w : `'${w.replace(/'/g, `'\\''`)}'`;
}

// The command that makes the picture from the opened file: the steps, --auto-orient when the
// page turned the picture upright, the file's own name, and the name downloads get.
function chainText() {
  const steps = ed.steps.slice(0, ed.pos).map((s) => s.text);
  if (steps.length === 0) return '';
  const base = ed.fileName.replace(/\.[^.]*$/, '') || 'photo';
  const files = [ed.fileName, `${base}-edited.png`].map(shellWord).join(' ');
  return `photofx apply ${steps.join(' , ')}${ed.turned ? ' --auto-orient' : ''} ${files}`;
}

function showHistory() {
  const list = $('history');
  list.textContent = '';
  const items = [{ text: `open ${ed.fileName}` }, ...ed.steps];
  items.forEach((s, i) => {
    const li = document.createElement('li');
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = s.text;
    b.className = i === ed.pos ? 'current' : i > ed.pos ? 'future' : '';
    if (i === ed.pos) b.setAttribute('aria-current', 'step');
    b.onclick = () => go(i);
    li.append(b);
    list.append(li);
  });
  $('chain').value = chainText();
  const masks = $('masks');
  masks.textContent = '';
  ed.steps.slice(0, ed.pos).forEach((s, i) => {
    if (!s.maskName) return;
    const a = document.createElement('a');
    a.href = '#';
    a.textContent = `download ${s.maskName} (the painted selection)`;
    a.onclick = async (e) => {
      e.preventDefault();
      download((await ask('mask', { index: i })).blob, s.maskName);
    };
    masks.append(a);
  });
  $('undo').disabled = ed.pos === 0 && !ed.effect;
  $('redo').disabled = ed.pos === ed.steps.length;
}

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// A download while an effect is being tried asks whether to apply it first: the file is always
// the picture the command in the history makes.
async function save(type) {
  if (!ed.picture) return;
  if (ed.effect) {
    const dialog = $('ask');
    $('ask-effect').textContent = ed.effect.name;
    dialog.returnValue = '';
    dialog.showModal();
    await new Promise((resolve) => dialog.addEventListener('close', resolve, { once: true }));
    if (dialog.returnValue === 'apply' ? !(await applyEffect()) : dialog.returnValue !== 'without') return;
  }
  try {
    const { blob } = await ask('save', { type });
    const base = ed.fileName.replace(/\.[^.]*$/, '') || 'photo';
    download(blob, `${base}-edited.${type === 'image/png' ? 'png' : 'jpg'}`);
  } catch (err) {
    say(err.message);
  }
}

// ---- Opening pictures ---------------------------------------------------------------------------

async function openBlob(blob, fileName) {
  const keep = ed.picture ? ' The picture you were editing is still here.' : '';
  if (blob.size > kMaxFileBytes) {
    say(`${fileName} is ${Math.round(blob.size / 1048576)} MB: too large to open.${keep}`);
    return;
  }
  let r;
  try {
    r = await ask('open', { blob, maxPixels: kMaxMegapixels * 1e6 });
  } catch (err) {
    say(err.refused ? `${fileName} ${err.message}.${keep}` : `${fileName}: ${err.message}.${keep}`);
    return;
  }
  ed.fileName = fileName;
  ed.turned = r.turned;
  ed.effects = r.catalogue.effects;
  ed.picture = { width: r.fullWidth, height: r.fullHeight };
  ed.shown = r;
  ed.previewScale = r.previewScale;
  ed.steps = [];
  ed.pos = 0;
  ed.cursor = null;
  clearSelection();
  buildEffectList();
  resetBefore();
  stopEditing();
  $('drop').hidden = true;
}

async function openSample() {
  const response = await fetch('coffee.png');
  await openBlob(await response.blob(), 'coffee.png');
}

// The effects by family; an effect's preview stage is run for it while a slider moves, and is
// not offered apart.
function buildEffectList() {
  const nav = $('effects');
  if (nav.childElementCount > 0) return;
  const families = new Map();
  for (const e of ed.effects) {
    if (e.stage) continue;
    if (!families.has(e.family)) {
      const d = document.createElement('details');
      d.open = true;
      const s = document.createElement('summary');
      s.textContent = e.family;
      d.append(s);
      nav.append(d);
      families.set(e.family, d);
    }
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = e.name;
    b.title = e.summary;
    b.dataset.effect = e.name;
    b.setAttribute('aria-pressed', 'false');
    b.onclick = () => ed.picture && editEffect(findEffect(e.name));
    families.get(e.family).append(b);
  }
}

// ---- Before and after ---------------------------------------------------------------------------

function resetBefore() {
  ed.before = false;
  $('compare').setAttribute('aria-pressed', 'false');
}

// Shows the picture as opened (on) or as it stands (off), with the effect being tried.
async function setBefore(on) {
  if (on === ed.before || (on && !ed.picture)) return;
  ed.before = on;
  $('compare').setAttribute('aria-pressed', String(on));
  if (on) {
    const r = await ask('peek');
    if (!ed.before) return;
    setSize(r.width, r.height);
    draw(r);
  } else if (ed.picture) {
    showCurrent();
    renderFull();
  }
}

// ---- Selections ---------------------------------------------------------------------------------

function clearSelection() {
  ed.rect = null;
  ed.ellipse = null;
  ed.mask = null;
  drawOverlay();
}

// Outside the selection a veil, on its edge a line: what is selected, where the effect shows,
// stays as it is drawn.
const kVeil = 0x73000000; // black at 45 %, as R, G, B, A bytes
const kEdge = 0xff40a0f0; // the accent colour

function drawMask(ctx, o) {
  const { width: W, height: H } = ed.picture;
  const img = ctx.createImageData(o.width, o.height);
  const d = new Uint32Array(img.data.buffer);
  const cols = Int32Array.from({ length: o.width }, (_, x) => Math.floor(((x + 0.5) * W) / o.width));
  const rows = Int32Array.from({ length: o.height }, (_, y) => Math.floor(((y + 0.5) * H) / o.height) * W);
  const at = (x, y) => x >= 0 && y >= 0 && x < o.width && y < o.height && ed.mask[rows[y] + cols[x]] !== 0;
  for (let y = 0, i = 0; y < o.height; ++y) {
    for (let x = 0; x < o.width; ++x, ++i) {
      if (!at(x, y)) d[i] = kVeil;
      else if (!at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1)) d[i] = kEdge;
    }
  }
  ctx.putImageData(img, 0, 0);
}

function drawOverlay() {
  const o = $('overlay');
  const ctx = o.getContext('2d');
  ctx.clearRect(0, 0, o.width, o.height);
  if (!ed.picture) return;
  const sx = o.width / ed.picture.width;
  const sy = o.height / ed.picture.height;
  ctx.lineWidth = Math.max(1, o.width / 600);
  if (ed.mask) drawMask(ctx, o);
  if (ed.rect || ed.ellipse) {
    const shape = new Path2D();
    if (ed.rect) shape.rect(ed.rect.x * sx, ed.rect.y * sy, ed.rect.w * sx, ed.rect.h * sy);
    if (ed.ellipse) {
      const e = ed.ellipse;
      shape.ellipse((e.cx + 0.5) * sx, (e.cy + 0.5) * sy, e.rx * sx, e.ry * sy, 0, 0, 2 * Math.PI);
    }
    const veil = new Path2D();
    veil.rect(0, 0, o.width, o.height);
    veil.addPath(shape);
    ctx.fillStyle = 'rgba(0, 0, 0, 0.45)';
    ctx.fill(veil, 'evenodd');
    ctx.strokeStyle = '#f0a040';
    ctx.setLineDash([6 * ctx.lineWidth, 4 * ctx.lineWidth]);
    ctx.stroke(shape);
  }
  // The keyboard's cursor, while the picture has the focus.
  if (ed.cursor && document.activeElement === o) {
    const x = (ed.cursor.x + 0.5) * sx;
    const y = (ed.cursor.y + 0.5) * sy;
    const r = 8 * ctx.lineWidth;
    ctx.setLineDash([]);
    ctx.strokeStyle = '#ffffff';
    ctx.beginPath();
    ctx.moveTo(x - r, y);
    ctx.lineTo(x + r, y);
    ctx.moveTo(x, y - r);
    ctx.lineTo(x, y + r);
    ctx.stroke();
  }
}

// A pointer's position as a pixel of the picture (not of the canvas, which shows the display copy
// at whatever size the page gives it).
function imagePoint(e) {
  const box = $('overlay').getBoundingClientRect();
  const { width, height } = ed.picture;
  const x = Math.floor(((e.clientX - box.left) / box.width) * width);
  const y = Math.floor(((e.clientY - box.top) / box.height) * height);
  return { x: Math.max(0, Math.min(width - 1, x)), y: Math.max(0, Math.min(height - 1, y)) };
}

function paint(from, to) {
  const { width, height } = ed.picture;
  if (!ed.mask) ed.mask = new Uint8Array(width * height);
  const r = Math.max(1, Math.round(Number($('brush').value) / 2));
  const steps = Math.max(1, Math.ceil(Math.hypot(to.x - from.x, to.y - from.y) / (r / 2)));
  for (let s = 0; s <= steps; ++s) {
    const cx = Math.round(from.x + ((to.x - from.x) * s) / steps);
    const cy = Math.round(from.y + ((to.y - from.y) * s) / steps);
    for (let y = Math.max(0, cy - r); y <= Math.min(height - 1, cy + r); ++y) {
      for (let x = Math.max(0, cx - r); x <= Math.min(width - 1, cx + r); ++x) {
        if ((x - cx) ** 2 + (y - cy) ** 2 <= r * r) ed.mask[y * width + x] = 1;
      }
    }
  }
}

// Clicking with no selection tool places an effect's centre (its first column and row).
function place(p) {
  if (!ed.effect) return;
  const col = ed.effect.params.find((q) => q.extent === 'width');
  const row = ed.effect.params.find((q) => q.extent === 'height' && q.max === ed.picture.height - 1);
  if (!col || !row) return;
  ed.values[col.name] = p.x;
  ed.values[row.name] = p.y;
  for (const q of [col, row]) {
    const input = $('params').elements[q.name];
    input.value = ed.values[q.name];
    input.nextSibling.textContent = input.value;
  }
  renderFull();
}

// A pointer or the keyboard on the picture: down, moves, up.
const pen = { start: null, last: null };

function penDown(p) {
  pen.start = pen.last = p;
  if (ed.tool === 'brush') {
    paint(p, p);
    drawOverlay();
  } else if (ed.tool === 'none') {
    place(p);
    pen.start = null;
  }
}

function penMove(p) {
  const start = pen.start;
  if (!start) return;
  if (ed.tool === 'brush') {
    paint(pen.last, p);
  } else if (ed.tool === 'rect') {
    ed.rect = { x: Math.min(start.x, p.x), y: Math.min(start.y, p.y), w: Math.abs(p.x - start.x) + 1, h: Math.abs(p.y - start.y) + 1 };
  } else if (ed.tool === 'ellipse') {
    ed.ellipse = { cx: start.x, cy: start.y, rx: Math.max(1, Math.abs(p.x - start.x)), ry: Math.max(1, Math.abs(p.y - start.y)) };
  }
  pen.last = p;
  drawOverlay();
}

function penUp() {
  if (!pen.start) return;
  pen.start = null;
  renderFull();
}

// From the keyboard: arrows move a cursor over the picture (a fiftieth of its longer side, or
// a pixel with Shift); Space or Enter puts the pen down and lifts it again, Escape lifts it.
function penKey(e) {
  if (!ed.picture || e.ctrlKey || e.metaKey || e.altKey) return;
  const { width, height } = ed.picture;
  ed.cursor ||= { x: width >> 1, y: height >> 1 };
  const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  if (arrows[e.key]) {
    const step = e.shiftKey ? 1 : Math.max(1, Math.round(Math.max(width, height) / 50));
    const [dx, dy] = arrows[e.key];
    ed.cursor = {
      x: Math.max(0, Math.min(width - 1, ed.cursor.x + dx * step)),
      y: Math.max(0, Math.min(height - 1, ed.cursor.y + dy * step)),
    };
    penMove(ed.cursor);
    drawOverlay();
    $('where').textContent = `${ed.cursor.x}, ${ed.cursor.y}`;
  } else if (e.key === ' ' || e.key === 'Enter') {
    if (pen.start) penUp();
    else penDown(ed.cursor);
  } else if (e.key === 'Escape' && pen.start) {
    penUp();
  } else {
    return;
  }
  e.preventDefault();
}

function setupPointer() {
  const o = $('overlay');
  o.onpointerdown = (e) => {
    if (!ed.picture) return;
    o.setPointerCapture(e.pointerId);
    penDown(imagePoint(e));
  };
  o.onpointermove = (e) => pen.start && penMove(imagePoint(e));
  o.onpointerup = penUp;
  o.onkeydown = penKey;
  o.onfocus = () => {
    if (ed.picture) ed.cursor ||= { x: ed.picture.width >> 1, y: ed.picture.height >> 1 };
    drawOverlay();
  };
  o.onblur = () => {
    penUp();
    drawOverlay();
  };
}

function setTool(tool) {
  ed.tool = tool;
  // One kind of selection at a time: a new shape replaces the old one.
  if (tool === 'rect' || tool === 'ellipse' || tool === 'brush') {
    ed.rect = tool === 'rect' ? ed.rect : null;
    ed.ellipse = tool === 'ellipse' ? ed.ellipse : null;
    ed.mask = tool === 'brush' ? ed.mask : null;
  }
  drawOverlay();
}

// ---- Wiring -------------------------------------------------------------------------------------

function setup() {
  $('open').onclick = () => $('file').click();
  $('file').onchange = (e) => e.target.files[0] && openBlob(e.target.files[0], e.target.files[0].name);
  $('sample').onclick = openSample;
  $('undo').onclick = undo;
  $('redo').onclick = () => go(ed.pos + 1);
  $('apply').onclick = applyEffect;
  $('cancel').onclick = stopEditing;
  $('png').onclick = () => save('image/png');
  $('jpeg').onclick = () => save('image/jpeg');
  $('copy').onclick = () => navigator.clipboard.writeText($('chain').value);
  $('clear').onclick = () => {
    clearSelection();
    renderFull();
  };
  for (const r of document.querySelectorAll('input[name=tool]')) r.onchange = () => setTool(r.value);

  // Before/after: held with a pointer, or switched on and off from the keyboard (a click with
  // no pointer behind it).
  const compare = $('compare');
  compare.onpointerdown = () => setBefore(true);
  compare.onpointerup = compare.onpointerleave = () => setBefore(false);
  compare.onclick = (e) => e.detail === 0 && setBefore(!ed.before);

  const stage = $('stage');
  stage.ondragover = (e) => {
    e.preventDefault();
    stage.classList.add('dragging');
  };
  stage.ondragleave = () => stage.classList.remove('dragging');
  stage.ondrop = (e) => {
    e.preventDefault();
    stage.classList.remove('dragging');
    const f = e.dataTransfer.files[0];
    if (f) openBlob(f, f.name);
  };
  document.onkeydown = (e) => {
    if (!(e.ctrlKey || e.metaKey) || $('ask').open) return;
    const k = e.key.toLowerCase();
    if (k === 'z' && !e.shiftKey) undo();
    else if ((k === 'z' && e.shiftKey) || k === 'y') go(ed.pos + 1);
    else return;
    e.preventDefault();
  };
  setupPointer();
  showBusy();
  openSample();
}

// For scripts driving the page (the browser test): whether all work is done, the history, and
// what the worker holds of it.
window.photofxEditor = {
  idle: () => waiting.size === 0 && !ed.previewPending && !ed.previewing,
  chain: chainText,
  steps: () => ed.steps.slice(0, ed.pos).map((s) => s.text),
  preview: () => ed.effect && previewText(),
  step: () => ed.effect && stepText(ed.effect, ed.values),
  picture: () => ed.picture,
  history: () => ask('history'),
  digest: async () => (await ask('digest')).digest,
  // A step's painted selection as the PNG --mask reads, or with no step, the one being painted.
  maskPng: async (i) => {
    let b;
    if (i === undefined) {
      const { width, height } = ed.picture;
      const c = new OffscreenCanvas(width, height);
      const img = new ImageData(width, height);
      new Uint32Array(img.data.buffer).set(Uint32Array.from(ed.mask, (m) => (m ? 0xffffffff : 0xff000000)));
      c.getContext('2d').putImageData(img, 0, 0);
      b = await c.convertToBlob({ type: 'image/png' });
    } else {
      b = (await ask('mask', { index: i })).blob;
    }
    let text = '';
    for (const byte of new Uint8Array(await b.arrayBuffer())) text += String.fromCharCode(byte);
    return btoa(text);
  },
};

setup();
