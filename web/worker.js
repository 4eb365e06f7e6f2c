// The editor's pixel work, off the page's thread: decoding the opened file, the wasm module, the
// history and the runs of steps the page asks for.
//
// Messages in: {id, op, ...}; each is answered once with {id, ok, ...} (ok false: `error` says
// why). The page never holds the full picture: it is sent what it shows, the display copy (the
// picture box-filtered to at most about 2 megapixels, the size the sliders preview on), in the
// canvas's byte order (R, G, B, A), transferred. A message may bring back a buffer the page has
// drawn (`spare`) for the next preview to reuse.
/* global importScripts, createPhotofx */
importScripts('photofx.js');

// ---- The module ---------------------------------------------------------------------------------

// A wasm module's memory never shrinks, so a module that has held full-size pictures is dropped
// when the work is done (no request for a second), and the next request makes a new one from the
// same compiled code. (Dropped at once, the modules of a quick run of requests would wait for the
// garbage collector together.)
const kKeepHeapBytes = 64 * 1024 * 1024;
const kDropAfterMs = 1000;
const compiled = fetch('photofx.wasm')
  .then((r) => r.arrayBuffer())
  .then((b) => WebAssembly.compile(b));
let fx = null;
// The slider drag the module holds (see previewOn), or null.
let drag = null;

async function module() {
  if (!fx) {
    const code = await compiled;
    fx = await createPhotofx({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(code, imports).then((instance) => done(instance, code));
        return {};
      },
    });
    drag = null;
  }
  return fx;
}

let dropTimer = 0;
function dropLargeModule() {
  dropTimer = setTimeout(() => {
    if (fx && fx.HEAPU8.length > kKeepHeapBytes) {
      endDrag();
      fx = null;
    }
  }, kDropAfterMs);
}

// Copies bytes into the module's heap; the caller frees the pointer.
function toHeap(bytes) {
  const p = fx._malloc(bytes.byteLength);
  if (p === 0) throw new Error('out of memory');
  fx.HEAPU8.set(bytes, p);
  return p;
}

function textToHeap(text) {
  return toHeap(new TextEncoder().encode(`${text}\0`));
}

// A drawn preview the page gave back: the next one of its size is copied into it rather than
// into a new buffer (a fresh 3 MB buffer per slider move costs more than copying into it).
let spare = null;

// The module's answer to a run: the result's pixels (0xAARRGGBB words, or with `canvas` the
// canvas's byte order), or its reason for refusing.
function takeOut(ok, canvas = false, keep = false) {
  if (!ok) throw new Error(fx.UTF8ToString(fx._pfxw_error()));
  const w = fx._pfxw_out_width();
  const h = fx._pfxw_out_height();
  const out = canvas ? fx._pfxw_out_canvas() : fx._pfxw_out_pixels();
  const bytes = fx.HEAPU8.subarray(out, out + w * h * 4);
  let pixels;
  // (A larger spare serves too: the page reads the first width x height x 4 bytes.)
  if (canvas && spare && spare.byteLength >= bytes.length) {
    new Uint8Array(spare).set(bytes);
    pixels = spare;
    spare = null;
  } else if (canvas && spare) {
    // Results that grow a little per move (a mirror line dragged outwards) would each need a
    // new buffer: this one has room for a quarter more.
    pixels = new ArrayBuffer(bytes.length + (bytes.length >> 2));
    new Uint8Array(pixels).set(bytes);
    spare = null;
  } else {
    pixels = bytes.slice().buffer;
  }
  if (!keep) fx._pfxw_release();
  return { pixels, width: w, height: h };
}

// Runs `steps` (one step of the chain syntax each, with its mask or null) on a copy of `pic`
// inside the module, one after the other on the module's own buffer; takeOut gives the result.
function runSteps(pic, steps) {
  const at = fx._pfxw_input(pic.width, pic.height);
  if (at === 0) throw new Error(fx.UTF8ToString(fx._pfxw_error()));
  fx.HEAPU32.set(new Uint32Array(pic.pixels), at >> 2);
  let { width, height } = pic;
  for (const s of steps) {
    const m = s.mask ? toHeap(s.mask) : 0;
    const t = textToHeap(s.step);
    try {
      if (!fx._pfxw_run(t, fx._pfxw_out_pixels(), width, height, m)) {
        throw new Error(fx.UTF8ToString(fx._pfxw_error()));
      }
    } finally {
      fx._free(t);
      if (m) fx._free(m);
    }
    width = fx._pfxw_out_width();
    height = fx._pfxw_out_height();
  }
}

// ---- Pictures -----------------------------------------------------------------------------------

// The display copy's size: the picture reduced by a whole factor to at most this many pixels.
const kWorkPixels = 1600 * 1200;

function scaleFor(width, height) {
  return Math.max(1, Math.ceil(Math.sqrt((width * height) / kWorkPixels)));
}

// A box-filtered copy of the picture (the picture itself when it is small enough).
function reduce(pic) {
  const { pixels, width, height } = pic;
  const scale = scaleFor(width, height);
  if (scale === 1) return { pixels, width, height, scale };
  const w = Math.floor(width / scale);
  const h = Math.floor(height / scale);
  const src = new Uint32Array(pixels);
  const out = new Uint32Array(w * h);
  const n = scale * scale;
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      let a = 0;
      let r = 0;
      let g = 0;
      let b = 0;
      for (let dy = 0; dy < scale; ++dy) {
        let i = (y * scale + dy) * width + x * scale;
        for (let dx = 0; dx < scale; ++dx, ++i) {
          const p = src[i];
          a += p >>> 24;
          r += (p >>> 16) & 255;
          g += (p >>> 8) & 255;
          b += p & 255;
        }
      }
      out[y * w + x] = (((a / n) << 24) | ((r / n) << 16) | ((g / n) << 8) | (b / n)) >>> 0;
    }
  }
  return { pixels: out.buffer, width: w, height: h, scale };
}

function reduceMask(mask, width, work) {
  if (!mask || work.scale === 1) return mask;
  const { width: w, height: h, scale } = work;
  const out = new Uint8Array(w * h);
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) out[y * w + x] = mask[y * scale * width + x * scale];
  }
  return out;
}

// 0xAARRGGBB words and canvas RGBA bytes differ by the places of red and blue.
function swapRedBlue(from, to) {
  for (let i = 0; i < from.length; ++i) {
    const p = from[i];
    to[i] = (p & 0xff00ff00) | ((p >>> 16) & 0xff) | ((p & 0xff) << 16);
  }
}

// What the page draws for a picture: its display copy in the canvas's byte order. The current
// picture's copy is kept for the previews: remade per slider drag, a 24-megapixel picture's
// reduction would be most of the drag's first move.
function shown(pic) {
  const d = pic === cur ? workingCopy() : reduce(pic);
  const out = new Uint32Array(d.width * d.height);
  swapRedBlue(new Uint32Array(d.pixels), out);
  return {
    pixels: out.buffer,
    width: d.width,
    height: d.height,
    fullWidth: pic.width,
    fullHeight: pic.height,
    previewScale: d.scale,
  };
}

// A picture as an encoded file, by the browser's own encoders.
function encode(pic, type) {
  const c = new OffscreenCanvas(pic.width, pic.height);
  const img = new ImageData(pic.width, pic.height);
  swapRedBlue(new Uint32Array(pic.pixels), new Uint32Array(img.data.buffer));
  c.getContext('2d').putImageData(img, 0, 0);
  return c.convertToBlob({ type, quality: 0.92 });
}

// ---- Opening files ------------------------------------------------------------------------------

// The EXIF orientation as the command-line tool reads it (the first directory's tag 0x112, a
// SHORT of count 1, 1..8) in a TIFF-headed block at `at`..`end` of `b`; with where its value is.
function exifOrientation(b, at, end) {
  const v = new DataView(b.buffer, b.byteOffset);
  if (end - at < 8) return null;
  const tag = String.fromCharCode(...b.subarray(at, at + 4));
  const le = tag === 'II*\0';
  if (!le && tag !== 'MM\0*') return null;
  const ifd = at + v.getUint32(at + 4, le);
  if (ifd + 2 > end || ifd < at) return null;
  const count = v.getUint16(ifd, le);
  if (ifd + 2 + count * 12 > end) return null;
  for (let i = 0; i < count; ++i) {
    const e = ifd + 2 + i * 12;
    if (v.getUint16(e, le) !== 0x112) continue;
    if (v.getUint16(e + 2, le) !== 3 || v.getUint32(e + 4, le) !== 1) return null;
    const o = v.getUint16(e + 8, le);
    return o >= 1 && o <= 8 ? { orientation: o, valueAt: e + 8, le } : null;
  }
  return null;
}

function crc32(b) {
  let c = ~0;
  for (const byte of b) {
    c ^= byte;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

// What the file's header says: its size in pixels (when the format says it before the pixels)
// and its EXIF orientation, for JPEG (the first Exif APP1 before the scan), PNG (eXIf before
// IDAT) and WebP (the EXIF chunk), as the tool reads them.
function readHeader(b) {
  const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const head = { width: 0, height: 0, exif: null, chunk: null };
  const ascii = (at, n) => String.fromCharCode(...b.subarray(at, at + n));
  if (b[0] === 0xff && b[1] === 0xd8) {
    for (let at = 2; at + 4 <= b.length && b[at] === 0xff; ) {
      const marker = b[at + 1];
      if (marker === 0xd8 || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7) || marker === 0xff) {
        at += marker === 0xff ? 1 : 2;
        continue;
      }
      const len = v.getUint16(at + 2);
      if (marker === 0xda || at + 2 + len > b.length) break;
      if (marker === 0xe1 && !head.exif && len >= 8 && ascii(at + 4, 6) === 'Exif\0\0') {
        head.exif = exifOrientation(b, at + 10, at + 2 + len);
      } else if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker) && len >= 7) {
        head.height = v.getUint16(at + 5);
        head.width = v.getUint16(at + 7);
      }
      at += 2 + len;
    }
  } else if (ascii(1, 3) === 'PNG') {
    for (let at = 8; at + 12 <= b.length; ) {
      const len = v.getUint32(at);
      const type = ascii(at + 4, 4);
      if (type === 'IDAT' || at + 12 + len > b.length) break;
      if (type === 'IHDR' && len >= 8) {
        head.width = v.getUint32(at + 8);
        head.height = v.getUint32(at + 12);
      } else if (type === 'eXIf' && !head.exif) {
        head.exif = exifOrientation(b, at + 8, at + 8 + len);
        head.chunk = { from: at + 4, to: at + 8 + len }; // what the chunk's CRC covers
      }
      at += 12 + len;
    }
  } else if (ascii(0, 4) === 'RIFF' && ascii(8, 4) === 'WEBP') {
    for (let at = 12; at + 8 <= b.length; ) {
      const type = ascii(at, 4);
      const len = v.getUint32(at + 4, true);
      const data = at + 8;
      if (data + len > b.length) break;
      if (type === 'VP8X' && len >= 10) {
        head.width = 1 + (v.getUint32(data + 4, true) & 0xffffff);
        head.height = 1 + (v.getUint32(data + 7, true) & 0xffffff);
      } else if (type === 'VP8 ' && !head.width && len >= 10) {
        head.width = v.getUint16(data + 6, true) & 0x3fff;
        head.height = v.getUint16(data + 8, true) & 0x3fff;
      } else if (type === 'VP8L' && !head.width && len >= 5) {
        const bits = v.getUint32(data + 1, true);
        head.width = 1 + (bits & 0x3fff);
        head.height = 1 + ((bits >>> 14) & 0x3fff);
      } else if (type === 'EXIF' && !head.exif) {
        const skip = len >= 6 && ascii(data, 6) === 'Exif\0\0' ? 6 : 0;
        head.exif = exifOrientation(b, data + skip, data + len);
      }
      at = data + len + (len & 1);
    }
  }
  return head;
}

// The pixels turned upright for an EXIF orientation, as the tool's --auto-orient turns them.
function orient(pic, o) {
  const { width: w, height: h } = pic;
  const src = new Uint32Array(pic.pixels);
  if (o < 2 || o > 8) return pic;
  if (o <= 4) {
    const out = new Uint32Array(w * h);
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const sx = o === 2 || o === 3 ? w - 1 - x : x;
        const sy = o === 3 || o === 4 ? h - 1 - y : y;
        out[y * w + x] = src[sy * w + sx];
      }
    }
    return { pixels: out.buffer, width: w, height: h };
  }
  // The upright picture is h wide and w high; its pixel (x, y) is the stored one at (sx, sy).
  const out = new Uint32Array(w * h);
  for (let y = 0; y < w; ++y) {
    for (let x = 0; x < h; ++x) {
      const sx = o === 7 || o === 8 ? w - 1 - y : y;
      const sy = o === 6 || o === 7 ? h - 1 - x : x;
      out[y * h + x] = src[sy * w + sx];
    }
  }
  return { pixels: out.buffer, width: h, height: w };
}

class Refusal extends Error {}

// Decodes a file the way the tool reads it: the browser decodes, but the EXIF orientation it
// would apply by itself (to some formats only) is set to 1 in a copy of the bytes first, and the
// picture is turned upright here instead, exactly as the tool's --auto-orient turns it.
async function decode(blob, maxPixels) {
  let bytes = new Uint8Array(await blob.arrayBuffer());
  const head = readHeader(bytes);
  const tooLarge = (w, h) =>
    new Refusal(`is ${w} × ${h} pixels (${((w * h) / 1e6).toFixed(1)} megapixels); the editor opens up to ${maxPixels / 1e6}`);
  if (head.width * head.height > maxPixels) throw tooLarge(head.width, head.height);
  const o = head.exif ? head.exif.orientation : 1;
  if (o > 1) {
    bytes = bytes.slice();
    new DataView(bytes.buffer).setUint16(head.exif.valueAt, 1, head.exif.le);
    if (head.chunk) {
      new DataView(bytes.buffer).setUint32(head.chunk.to, crc32(bytes.subarray(head.chunk.from, head.chunk.to)));
    }
  }
  let bitmap;
  try {
    bitmap = await createImageBitmap(new Blob([bytes]), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch {
    throw new Refusal('is not a picture this browser can read (PNG, JPEG, WebP, GIF, BMP)');
  }
  bytes = null;
  const { width, height } = bitmap;
  if (width * height > maxPixels) {
    bitmap.close();
    throw tooLarge(width, height);
  }
  const c = new OffscreenCanvas(width, height);
  const ctx = c.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(bitmap, 0, 0);
  bitmap.close();
  const rgba = ctx.getImageData(0, 0, width, height).data.buffer;
  c.width = c.height = 0; // the canvas's memory goes now, not when it is collected
  const words = new Uint32Array(rgba);
  swapRedBlue(words, words);
  return { picture: orient({ pixels: rgba, width, height }, o), turned: o > 1 };
}

// ---- The history --------------------------------------------------------------------------------

// The history is the opened picture, the steps, and a few checkpoints: the picture after step i
// is rebuilt from the nearest kept one before it by running the steps in between. Kept: the
// opened picture, the current one, and up to kCheckpoints of those last visited, fewer for large
// pictures (at most kCheckpointBytes in all, but always one).
const kCheckpoints = 4;
const kCheckpointBytes = 64 * 1024 * 1024;
let steps = []; // {step, mask (run lengths, or null)}
let kept = new Map(); // index -> picture ({pixels, width, height}); 0 always
let current = 0;
let cur = null; // the picture at `current`
let work = null; // the display copy of cur, which previews run on

// A painted mask (one byte per pixel, non-zero where selected) as run lengths, alternately of
// unselected and selected pixels: a brush's selection takes a few hundred bytes, not a picture's
// worth.
function packMask(mask) {
  if (!mask) return null;
  const runs = [];
  let value = 0;
  let run = 0;
  for (let i = 0; i < mask.length; ++i) {
    if ((mask[i] !== 0 ? 1 : 0) === value) {
      run += 1;
    } else {
      runs.push(run);
      value ^= 1;
      run = 1;
    }
  }
  runs.push(run);
  return { length: mask.length, runs: Uint32Array.from(runs) };
}

function unpackMask(packed) {
  if (!packed) return null;
  const mask = new Uint8Array(packed.length);
  let at = 0;
  packed.runs.forEach((run, i) => {
    if (i % 2) mask.fill(1, at, at + run);
    at += run;
  });
  return mask;
}

// Makes `pic` the picture after step `index`; the one it replaces becomes a checkpoint, and the
// checkpoints farthest from the new position go while there are too many (the opened picture
// and the current one, which may be a checkpoint too, are not counted).
function setCurrent(index, pic) {
  if (cur && current !== index) kept.set(current, cur);
  current = index;
  cur = pic;
  work = null;
  const limit = Math.max(1, Math.min(kCheckpoints, Math.floor(kCheckpointBytes / pic.pixels.byteLength)));
  for (;;) {
    const extra = [...kept.keys()].filter((i) => i !== 0 && kept.get(i) !== cur);
    if (extra.length <= limit) break;
    const far = extra.reduce((a, b) => (Math.abs(b - index) > Math.abs(a - index) ? b : a));
    kept.delete(far);
  }
}

// The picture after the first `index` steps.
function pictureAt(index) {
  if (index === current) return cur;
  let k = index;
  while (!kept.has(k)) --k;
  if (k === index) return kept.get(k);
  runSteps(kept.get(k), steps.slice(k, index).map((s) => ({ step: s.step, mask: unpackMask(s.mask) })));
  return takeOut(true);
}

function workingCopy() {
  work ||= reduce(cur);
  return work;
}

// ---- Slider drags -------------------------------------------------------------------------------

function sameBytes(a, b) {
  if (!a || !b) return a === b;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// A preview while a slider moves. The first one of a drag hands the module the working copy
// (and the brush's selection); the module keeps them, and the workspace of the blur and
// tilt-shift previews, until the drag ends: when anything but a preview is asked of the worker
// (the slider let go, another effect or picture), or the picture or selection changes.
function previewOn(text, w, mask) {
  if (!drag || drag.work !== w || !sameBytes(drag.mask, mask)) {
    endDrag();
    const src = toHeap(new Uint8Array(w.pixels));
    const m = mask ? toHeap(mask) : 0;
    try {
      if (!fx._pfxw_drag_begin(src, w.width, w.height, m)) {
        throw new Error(fx.UTF8ToString(fx._pfxw_error()));
      }
    } finally {
      if (m) fx._free(m);
      fx._free(src);
    }
    drag = { work: w, mask };
  }
  const t = textToHeap(text);
  try {
    const r = takeOut(fx._pfxw_drag_preview(t), true);
    return { ...r, fullWidth: cur.width, fullHeight: cur.height };
  } finally {
    fx._free(t);
  }
}

function endDrag() {
  if (drag && fx) fx._pfxw_drag_end();
  drag = null;
}

function catalogue(width, height) {
  return JSON.parse(fx.UTF8ToString(fx._pfxw_catalogue(width, height)));
}

const ops = {
  // A file: decoded, turned upright by its EXIF orientation, and the history started from it.
  async open({ blob, maxPixels }) {
    const { picture, turned } = await decode(blob, maxPixels);
    steps = [];
    kept = new Map([[0, picture]]);
    cur = null;
    setCurrent(0, picture);
    return { ...shown(picture), turned, catalogue: catalogue(picture.width, picture.height) };
  },
  // The catalogue for a picture of this size (the page asks after a step changes the size).
  catalogue({ width, height }) {
    return { catalogue: catalogue(width, height) };
  },
  // Runs a step on the current picture without keeping it: on the working copy for a preview
  // (`preview` is the step for the working copy), on the picture itself otherwise. Either way the
  // answer is what the page shows.
  render({ step, mask, preview }) {
    if (preview !== undefined) {
      const w = workingCopy();
      return previewOn(preview, w, reduceMask(mask, cur.width, w));
    }
    runSteps(cur, [{ step, mask }]);
    const [width, height] = [fx._pfxw_out_width(), fx._pfxw_out_height()];
    // What the page shows comes out of the module in the canvas's order, a large result reduced
    // there to its display copy first (the full picture is not kept: it never leaves the module).
    const scale = scaleFor(width, height);
    fx._pfxw_out_reduce(scale);
    return { ...takeOut(true, true), fullWidth: width, fullHeight: height, previewScale: scale };
  },
  // Runs a step and makes its result the next state of the history (dropping any redo).
  commit({ step, mask }) {
    runSteps(cur, [{ step, mask }]);
    const r = takeOut(true, false, true);
    // A large result's display copy is reduced in the module, where the result still lies.
    const scale = scaleFor(r.width, r.height);
    let reduced = null;
    if (scale > 1) {
      fx._pfxw_out_reduce(scale);
      reduced = { ...takeOut(true), scale };
    } else {
      fx._pfxw_release();
    }
    steps.length = current;
    for (const i of kept.keys()) if (i > current) kept.delete(i);
    steps.push({ step, mask: packMask(mask), width: cur.width, height: cur.height });
    setCurrent(current + 1, r);
    work = reduced;
    return shown(cur);
  },
  // Moves to state `index` (undo, redo, a click in the history).
  go({ index }) {
    if (index < 0 || index > steps.length) throw new Error('no such step');
    setCurrent(index, pictureAt(index));
    return shown(cur);
  },
  // The picture as opened, without moving there (the before/after comparison).
  peek() {
    return shown(kept.get(0));
  },
  // What the page shows for the current picture.
  show() {
    return shown(cur);
  },
  // The current picture as a PNG or JPEG file.
  async save({ type }) {
    return { blob: await encode(cur, type) };
  },
  // The painted selection of step `index` as the tool reads --mask: white where selected.
  async mask({ index }) {
    const { mask, width, height } = steps[index];
    const white = Uint32Array.from(unpackMask(mask), (m) => (m ? 0xffffffff : 0xff000000));
    return { blob: await encode({ pixels: white.buffer, width, height }, 'image/png') };
  },
  // SHA-256 of the current picture's pixels as a canvas holds them (R, G, B, A), for tests.
  async digest() {
    const rgba = new Uint32Array(cur.width * cur.height);
    swapRedBlue(new Uint32Array(cur.pixels), rgba);
    const h = new Uint8Array(await crypto.subtle.digest('SHA-256', rgba));
    return { digest: `${cur.width}x${cur.height} ${Array.from(h, (b) => b.toString(16).padStart(2, '0')).join('')}` };
  },
  // What the history holds, for tests: the steps, and the full-size pictures kept (buffers held
  // more than once counted once).
  history() {
    const buffers = new Set([...kept.values(), cur].map((p) => p.pixels));
    return { steps: steps.length, current, checkpoints: [...kept.keys()].sort((a, b) => a - b), pictures: buffers.size, moduleBytes: fx ? fx.HEAPU8.length : 0 };
  },
};

// ---- Warming up ---------------------------------------------------------------------------------

// The browser compiles the module's functions quickly but unoptimised, and optimises those that
// run long in the background, for their later calls. An effect's first run on a whole picture
// would therefore run unoptimised, several times slower: a look, which has no slider and runs
// once per click, showed it on every first click. So every effect runs once on a small picture
// while the worker has nothing to do (no request waiting, no drag held), one per task: a request
// waits at most for one of them.
const kWarmWidth = 320;
const kWarmHeight = 240;
let warmSteps = null; // the steps still to run; null until the module is first made
let pending = 0; // requests received and not yet answered

// Looks first (no slider: every click on one runs it once, cold), then what a slider's moves run,
// then what a click or a release runs, then the partial forms a selection runs.
function warmStepsFor(effects) {
  const listed = effects.filter((e) => !e.stage);
  const slides = (e) => e.params.some((p) => p.kind !== 'choice');
  const part = `--rect 0,0,${kWarmWidth >> 1},${kWarmHeight >> 1}`;
  const steps = [
    ...listed.filter((e) => !slides(e)).map((e) => e.name),
    ...listed.filter(slides).map((e) => e.preview || e.name),
    ...listed.filter((e) => slides(e) && e.preview).map((e) => e.name),
    ...listed.filter((e) => e.selects !== 'nothing').map((e) => `${e.name} ${part}`),
  ];
  return [...new Set(steps)];
}

function warmUp() {
  if (pending > 0 || drag || !fx || !warmSteps || warmSteps.length === 0) return;
  const step = warmSteps.shift();
  const at = fx._pfxw_input(kWarmWidth, kWarmHeight);
  if (at !== 0) {
    // Gradients with some texture: no effect takes a shortcut on a picture of one colour.
    const px = fx.HEAPU32.subarray(at >> 2, (at >> 2) + kWarmWidth * kWarmHeight);
    for (let i = 0; i < px.length; ++i) {
      const x = i % kWarmWidth;
      const y = (i / kWarmWidth) | 0;
      px[i] = (0xff000000 | ((x & 255) << 16) | ((y + (x & 7)) << 8) | ((x ^ y) & 255)) >>> 0;
    }
    try {
      const t = textToHeap(step);
      fx._pfxw_run(t, at, kWarmWidth, kWarmHeight, 0);
      fx._free(t);
      fx._pfxw_release();
    } catch {
      // (An abort: the next request makes a new module. Nothing of the history is lost.)
      fx = null;
      return;
    }
  }
  if (warmSteps.length > 0) setTimeout(warmUp, 0);
}

async function handle(e) {
  const { id, op } = e.data;
  if (e.data.spare) spare = e.data.spare;
  clearTimeout(dropTimer);
  try {
    await module();
    warmSteps ||= warmStepsFor(catalogue(kWarmWidth, kWarmHeight).effects);
    // A drag's previews only between its begin and end: the module's workspace is module-wide.
    if (op !== 'render' || e.data.preview === undefined) endDrag();
    const result = await ops[op](e.data);
    const transfer = result && result.pixels ? [result.pixels] : [];
    postMessage({ id, ok: true, ...result }, transfer);
  } catch (err) {
    let error = err && err.message ? err.message : String(err);
    // An abort (out of memory, most likely) leaves the module unusable: the next request makes a
    // new one. The history is plain JavaScript buffers and survives it.
    if (err instanceof WebAssembly.RuntimeError || /abort/i.test(error)) {
      error = 'the picture is too large for the memory the browser gives this page';
      fx = null;
      drag = null;
    }
    postMessage({ id, ok: false, error, refused: err instanceof Refusal });
  }
  pending -= 1;
  dropLargeModule();
  setTimeout(warmUp, 0);
}

// One message at a time, in order, the asynchronous ones (opening, encoding) included.
let queue = Promise.resolve();
onmessage = (e) => {
  pending += 1;
  queue = queue.then(() => handle(e));
};
