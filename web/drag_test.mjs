// The editor's wasm module under node: its slider drags (pfxw_drag_begin, _preview, _end) and its
// runs, swept over every effect the page can drag, with the step texts the page sends (the
// catalogue's preview step while a slider moves, the effect itself when it is let go), whole and
// under both kinds of selection, with the shape, the brush and the picture changed within and
// between drags. Each result must be what the catalogue gives when run directly: a session begun
// afresh for each new selection, or run (drag_reference_test.cpp).
//
//   node --no-experimental-fetch drag_test.mjs photofx.js photofx_drag_reference.js
import { createRequire } from 'node:module';
import { resolve } from 'node:path';

const require = createRequire(import.meta.url);
const [fx, ref] = await Promise.all(process.argv.slice(2, 4).map((p) => require(resolve(p))()));
let passes = 0;
let failures = 0;

function picture(width, height, seed) {
  const px = new Uint32Array(width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const h = Math.imul((x * 7919) ^ (y * 104729) ^ (seed * 1299709), 0x9e3779b1) >>> 24;
      const r = ((x * 255) / width + h / 4) & 255;
      const g = ((y * 255) / height + seed * 40) & 255;
      px[y * width + x] = (0xff000000 | (r << 16) | (g << 8) | ((h + x + y) & 255)) >>> 0;
    }
  }
  return { width, height, px };
}

// A painted selection: discs [cx, cy, r] of `value` (the page paints 1; any non-zero selects).
function brush(pic, discs, value) {
  const m = new Uint8Array(pic.width * pic.height);
  for (const [cx, cy, r] of discs) {
    for (let y = 0; y < pic.height; ++y) {
      for (let x = 0; x < pic.width; ++x) if ((x - cx) ** 2 + (y - cy) ** 2 <= r * r) m[y * pic.width + x] = value;
    }
  }
  return m;
}

// Pictures before and after a step (one size), and after a step that changed the size.
const A = picture(430, 97, 1);
const B = picture(430, 97, 2);
const C = picture(301, 203, 3);
const brushes = { B1: brush(A, [[120, 40, 30]], 1), B2: brush(B, [[300, 60, 25], [330, 20, 12]], 255), B3: brush(C, [[150, 100, 60]], 1) };
const shapes = { E1: '--ellipse 200,48,90,30', E2: '--ellipse 260,40,90,30', R1: '--rect 40,10,150,60', R2: '--rect 70,20,150,60', M: '--mask selection.png' };
// Each drag: its picture and brush, and its moves as [slider position 0..1, selection]. The
// selection moves within the first drag, the ellipse moves back and the brush is repainted
// between drags, and the picture changes (the working copy after a step) in the last two.
const drags = [
  { pic: A, brush: null, moves: [[1, 'E1'], [0, 'E1'], [0.5, 'E2'], [0.25, 'R1'], [0.5, 'R2'], [1, '']] },
  { pic: A, brush: null, moves: [[0.5, 'E1'], [0, 'E1']] },
  { pic: A, brush: 'B1', moves: [[1, 'M'], [0.5, ''], [0, 'M E1'], [0.25, 'E1']] },
  { pic: B, brush: 'B2', moves: [[1, 'M'], [0, 'M']] },
  { pic: C, brush: 'B3', moves: [[0.5, 'M'], [1, 'E1']] },
];

function toHeap(m, a) {
  const p = m._malloc(Math.max(1, a.byteLength));
  m.HEAPU8.set(new Uint8Array(a.buffer, a.byteOffset, a.byteLength), p);
  return p;
}

// Calls f with the arguments copied into m's heap (strings with their terminator), then
// scribbles over and frees them: nothing may be read from the caller's buffers afterwards.
function withHeap(m, f, ...args) {
  const bytes = args.map((a) => (typeof a === 'string' ? new TextEncoder().encode(`${a}\0`) : a));
  const ptrs = bytes.map((a) => (a === null ? 0 : toHeap(m, a)));
  const ok = f(...ptrs);
  ptrs.forEach((p, i) => {
    if (!p) return;
    m.HEAPU8.fill(0x5a, p, p + bytes[i].byteLength);
    m._free(p);
  });
  return ok;
}

function result(m, ok, prefix) {
  if (!ok) return m.UTF8ToString(m[`_${prefix}_error`]());
  const w = m[`_${prefix}_out_width`]();
  const h = m[`_${prefix}_out_height`]();
  const p = m[`_${prefix}_out_pixels`]() >> 2;
  return { width: w, height: h, px: m.HEAPU32.slice(p, p + w * h) };
}

const hex = (v) => v.toString(16).padStart(8, '0');
function check(what, got, want) {
  let diff = '';
  const text = (v) => (typeof v === 'object' ? 'pixels' : String(v));
  if (typeof got !== 'object' || typeof want !== 'object') {
    // (The module's messages name the effect first.)
    const same = got === want || (typeof got === 'string' && typeof want === 'string' && got.endsWith(`: ${want}`));
    diff = same ? '' : `module: ${text(got)}; expected: ${text(want)}`;
  } else if (got.width !== want.width || got.height !== want.height) {
    diff = `module ${got.width}x${got.height}, catalogue ${want.width}x${want.height}`;
  } else {
    const i = got.px.findIndex((v, k) => v !== want.px[k]);
    if (i >= 0) diff = `first difference at ${i % got.width},${Math.floor(i / got.width)}: ${hex(got.px[i])}, catalogue ${hex(want.px[i])}`;
  }
  if (!diff) passes += 1;
  else if (++failures <= 20) console.log(`FAIL ${what}\n     ${diff}`);
}

const catalogues = new Map([A, C].map((p) => [p.width, JSON.parse(fx.UTF8ToString(fx._pfxw_catalogue(p.width, p.height))).effects]));
// Each parameter at position f of its range, odd ones from the other end, so that pairs such as
// low and high differ.
function stepText(e, name, f, fixed, sel) {
  const words = [name];
  e.params.forEach((p, k) => {
    if (p.kind === 'choice') return;
    const at = k % 2 ? 1 - f : f;
    const v = p.min + at * (p.max - p.min);
    words.push(`--${p.name}`, String(p.kind === 'real' ? +v.toFixed(2) : Math.round(v)));
  });
  const selection = e.selects === 'nothing' ? [] : sel.split(' ').filter(Boolean).map((s) => shapes[s]);
  return [...words, ...fixed, ...selection].join(' ');
}

let withPixels = 0;
const entry = (pic, name) => catalogues.get(pic.width).find((x) => x.name === name);

// One drag: its moves as [effect name, slider position, selection, a step after it or none], then let go with the last
// move's effect in full: after an explicit end or straight away (a run ends the drag), on a copy
// or on the module's own picture. No preview is answered after it.
function drag(d, label, moves, inPlace) {
  const mask = d.brush ? brushes[d.brush] : null;
  const refused = fx._pfxw_drag_begin(0, 0, 0, 0) === 0;
  const begun = withHeap(fx, (p, m) => fx._pfxw_drag_begin(p, d.pic.width, d.pic.height, m), d.pic.px, mask);
  check(`${label} begins`, refused && begun === 1, true);
  let segment = null;
  for (const [name, f, sel, then] of moves) {
    const e = entry(d.pic, name);
    const [pname, ...fixed] = (e.preview || e.name).split(' ');
    const text = stepText(e, pname, f, fixed, sel);
    const got = result(fx, withHeap(fx, fx._pfxw_drag_preview, then ? `${text} , ${then}` : text), 'pfxw');
    // A new session whenever the effect or the selection differs from the move before (the
    // picture and the brush are the drag's); a chain of steps runs whole, outside any session.
    const begin = segment !== `${pname} ${sel}` ? 1 : 0;
    segment = then ? null : `${pname} ${sel}`;
    let want = result(ref, withHeap(ref, (t, p, m) => ref._ref_step(t, p, d.pic.width, d.pic.height, m, begin), text, d.pic.px, mask), 'ref');
    if (then && typeof want === 'object') {
      want = result(ref, withHeap(ref, (t, p) => ref._ref_step(t, p, want.width, want.height, 0, 1), then, want.px), 'ref');
    }
    withPixels += typeof want === 'string' ? 0 : 1;
    check(`${label}: ${text}`, got, want);
  }
  const [name, f, sel] = moves.at(-1);
  const full = stepText(entry(d.pic, name), name, f, [], sel);
  let ok;
  if (inPlace) {
    fx._pfxw_drag_end();
    const at = fx._pfxw_input(d.pic.width, d.pic.height);
    fx.HEAPU32.set(d.pic.px, at >> 2);
    ok = withHeap(fx, (t, m) => fx._pfxw_run(t, at, d.pic.width, d.pic.height, m), full, mask);
  } else {
    ok = withHeap(fx, (t, p, m) => fx._pfxw_run(t, p, d.pic.width, d.pic.height, m), full, d.pic.px, mask);
  }
  const want = result(ref, withHeap(ref, (t, p, m) => ref._ref_step(t, p, d.pic.width, d.pic.height, m, 1), full, d.pic.px, mask), 'ref');
  check(`${label}: ${full} on release`, result(fx, ok, 'pfxw'), want);
  check(`${label}: no preview after the release`, withHeap(fx, fx._pfxw_drag_preview, full), 0);
}

// Every effect the page lists that has a slider or a preview stage, through every drag; then one
// drag that goes from one such effect to the next.
const dragged = catalogues.get(A.width).filter((e) => !e.stage && (e.preview || e.params.some((p) => p.kind !== 'choice')));
for (const { name } of dragged) {
  drags.forEach((d, i) => drag(d, `${name}: drag ${i + 1}`, d.moves.map(([f, sel]) => [name, f, sel]), i % 2 === 1));
}
const previewed = dragged.filter((e) => e.preview && e.selects !== 'nothing').map((e) => e.name);
drag(drags[2], 'one drag over every preview', previewed.flatMap((name, i) => [[name, i % 2, 'M'], [name, 0.5, 'M'], [name, 0.25, 'M', 'invert']]), false);
// A large result's display copy, reduced in the module: each channel the mean of its block,
// rounded down, as a box filter here gives it, with columns and rows left over.
for (const scale of [1, 2, 3, 7]) {
  const px = C.px.map((v, i) => (v & 0xffffff) | (((i * 37) & 255) << 24));
  fx.HEAPU32.set(px, fx._pfxw_input(C.width, C.height) >> 2);
  fx._pfxw_out_reduce(scale);
  const [w, h] = [Math.floor(C.width / scale), Math.floor(C.height / scale)];
  const want = { width: w, height: h, px: new Uint32Array(w * h) };
  for (let i = 0; i < w * h; ++i) {
    const sum = [0, 0, 0, 0];
    for (let k = 0; k < scale * scale; ++k) {
      const v = px[(Math.floor(i / w) * scale + Math.floor(k / scale)) * C.width + (i % w) * scale + (k % scale)];
      for (let c = 0; c < 4; ++c) sum[c] += (v >>> (24 - 8 * c)) & 255;
    }
    want.px[i] = sum.reduce((a, s) => (a << 8) | Math.floor(s / (scale * scale)), 0);
  }
  check(`display copy at 1/${scale}`, result(fx, 1, 'pfxw'), want);
}
console.log(`${dragged.length} effects, ${withPixels} previews with pixels: ${passes} passed, ${failures} failed`);
process.exit(failures === 0 && dragged.length > 20 && withPixels > 400 ? 0 : 1);
