// The editor in a real browser: Debian's chromium, headless, driven through the page as a user
// would, with the mouse and with the keyboard alone. The command the page's history shows is run
// as it stands, by a shell, with the native tool as `photofx`, on the same files: the canvas (or,
// for a picture the page shows reduced, the picture the worker holds) must hold its output's
// pixels.
//
//   node browser_test.mjs WEB_DIR PHOTOFX_TOOL
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { launchChromium } from './chromium.mjs';

const [webDir, tool] = process.argv.slice(2).map((p) => resolve(p));
const work = mkdtempSync(join(tmpdir(), 'photofx-browser-'));
const downloads = join(work, 'downloads');
mkdirSync(downloads);
copyFileSync(join(webDir, 'coffee.png'), join(work, 'coffee.png'));
let failures = 0;
let passes = 0;

async function check(what, actual, expected) {
  expected = await expected;
  if (JSON.stringify(actual) === JSON.stringify(expected)) {
    passes += 1;
    console.log(`ok   ${what}`);
  } else {
    failures += 1;
    console.log(`FAIL ${what}\n     page:     ${JSON.stringify(actual)}\n     expected: ${JSON.stringify(expected)}`);
  }
}

// Files a user opens: a phone's JPEG, a PNG and a WebP, each with an EXIF orientation that turns
// it (one with a space in its name), and a picture the page shows reduced. (Written while the
// browser starts.)
const files = new Promise((done) => spawn('/usr/bin/python3', ['-c', `from PIL import Image
im = Image.open('coffee.png').convert('RGB')
for name, o, kw in [('phone.jpg', 6, {'quality': 90}), ('scan 2.png', 3, {}), ('pic.webp', 8, {'lossless': True})]:
    exif = Image.Exif()
    exif[0x0112] = o
    im.save(name, exif=exif.tobytes(), **kw)
im.resize((1800, 1200)).save('big.png', compress_level=1)`], { cwd: work, stdio: 'inherit' }).on('exit', done));
writeFileSync(join(work, 'notes.txt'), 'not a picture');

// The size and SHA-256 of a file's RGBA pixels, what a canvas holds: read by one Python process
// for the whole test, a line per file.
const hasher = spawn('/usr/bin/python3', ['-c', `import hashlib, sys
from PIL import Image
for path in sys.stdin:
    try:
        im = Image.open(path.strip()).convert('RGBA')
        print('%dx%d %s' % (im.width, im.height, hashlib.sha256(im.tobytes()).hexdigest()), flush=True)
    except Exception as e:
        print(e, flush=True)`], { stdio: ['pipe', 'pipe', 'inherit'] });
const hashes = createInterface({ input: hasher.stdout })[Symbol.asyncIterator]();
async function hashFile(path) {
  hasher.stdin.write(`${path}\n`);
  return (await hashes.next()).value;
}

// Runs a command line as a user pasting it would, and hashes the file it writes: OUT.png,
// written as OUT.tif (the same pixels, written several times faster).
function commandHash(command, out) {
  const tif = out.replace(/\.png$/, '.tif');
  rmSync(join(work, tif), { force: true });
  const env = { ...process.env, PATH: `${dirname(tool)}:${process.env.PATH}` };
  const run = spawnSync('sh', ['-c', command.replace(/\.png('?)$/, '.tif$1')], { cwd: work, env, encoding: 'utf8' });
  return run.status === 0 ? hashFile(join(work, tif)) : `${command} failed: ${run.stderr}`;
}
// The steps and one more on the sample, natively.
const nativeHash = (steps) => commandHash(`photofx apply ${steps.join(' , ')} coffee.png native.png`, 'native.png');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.png': 'image/png' };
const server = createServer((req, res) => {
  const path = new URL(req.url, 'http://x').pathname.replace(/^\/$/, '/index.html');
  try {
    const body = readFileSync(join(webDir, path.replace(/\.\.+/g, '')));
    res.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream' });
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));

const browser = await launchChromium();
try {
  await (await browser.target().createCDPSession()).send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const page = await browser.newPage();
  page.setDefaultTimeout(60000);
  // Narrower than the picture: the sample is shown scaled down on the screen.
  await page.setViewport({ width: 1000, height: 800 });
  page.on('pageerror', (e) => check('no page error', e.message, ''));
  // File choosers are intercepted from now on (enabling it on the first wait can lose the race
  // with the key that opens one).
  await page.waitForFileChooser({ timeout: 1 }).catch(() => {});
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const ed = (f, ...args) => page.evaluate(f, ...args);
  const idle = () => page.waitForFunction(() => window.photofxEditor && photofxEditor.idle() && document.body.dataset.busy === '0');
  const canvasHash = () => ed(async () => {
    const c = document.getElementById('view');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const h = new Uint8Array(await crypto.subtle.digest('SHA-256', d));
    return `${c.width}x${c.height} ${Array.from(h, (b) => b.toString(16).padStart(2, '0')).join('')}`;
  });
  const steps = () => ed(() => photofxEditor.steps());
  const chain = () => page.$eval('#chain', (e) => e.value);
  const box = (sel) => page.$eval(sel, (e) => e.getBoundingClientRect().toJSON());
  const key = async (k, n = 1) => {
    for (let i = 0; i < n; ++i) await page.keyboard.press(k);
  };
  // The command as the page shows it reproduces the canvas (pictures shown at their own size).
  const checkCommand = async (what, out = 'coffee-edited.png') => await check(what, await canvasHash(), commandHash(await chain(), out));
  const choose = async (effect) => {
    await page.click(`button[data-effect=${effect}]`);
    await idle();
  };
  const apply = async () => {
    await page.click('#apply');
    await idle();
  };
  const drag = async (from, to, n = 4) => {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: n });
    await page.mouse.up();
    await idle();
  };
  // A point of the overlay, and the picture's pixel under it as the page must read it.
  const at = (v, fx, fy) => ({ x: Math.round(v.x + v.width * fx), y: Math.round(v.y + v.height * fy) });
  const pixelOf = (v, p, size) => ({
    x: Math.min(size.width - 1, Math.floor(((p.x - v.x) / v.width) * size.width)),
    y: Math.min(size.height - 1, Math.floor(((p.y - v.y) / v.height) * size.height)),
  });
  const downloaded = async (name) => {
    const path = join(downloads, name);
    for (let i = 0; i < 600 && !existsSync(path); ++i) await new Promise((r) => setTimeout(r, 50));
    return hashFile(path);
  };
  await page.waitForFunction(() => document.getElementById('view').width === 600);
  await idle();
  const opened = await canvasHash();

  // Effects only: the preview stages are not listed.
  await check('preview stages not listed as effects', await page.$$eval('#effects button', (bs) => bs.filter((b) => /-preview$/.test(b.dataset.effect)).length), 0);

  // A slider set from the keyboard, then applied.
  await choose('contrast');
  await page.focus('#params input[name=level]');
  await key('ArrowRight', 6);
  await idle();
  await apply();
  await checkCommand('after contrast from the keyboard');

  // Selections drawn with the mouse on the picture shown scaled, checked in the step the page
  // writes; then a slider dragged under each, the selection changed between drags: a rectangle,
  // an ellipse, a brush stroke, the brush repainted. Mid-drag, the canvas holds the preview
  // step's own pixels.
  const v = await box('#overlay');
  const size = await ed(() => photofxEditor.picture());
  await check('the sample is shown scaled on the screen', v.width < size.width, true);
  await choose('blur');
  const strokes = [
    ['rect', [0.25, 0.2], [0.6, 0.7]],
    ['ellipse', [0.5, 0.45], [0.75, 0.7]],
    ['brush', [0.2, 0.3], [0.7, 0.6]],
    ['brush', [0.6, 0.2], [0.3, 0.8]],
  ];
  for (const [tool, from, to] of strokes) {
    await page.click('#clear');
    await page.click(`input[name=tool][value=${tool}]`);
    const [p, q] = [at(v, ...from), at(v, ...to)].map((c) => pixelOf(v, c, size));
    await drag(at(v, ...from), at(v, ...to), 10);
    const expected = {
      rect: `--rect ${Math.min(p.x, q.x)},${Math.min(p.y, q.y)},${Math.abs(q.x - p.x) + 1},${Math.abs(q.y - p.y) + 1}`,
      ellipse: `--ellipse ${p.x},${p.y},${Math.abs(q.x - p.x)},${Math.abs(q.y - p.y)}`,
      brush: '--mask selection-2.png',
    }[tool];
    await check(`${tool} drawn from ${p.x},${p.y} to ${q.x},${q.y}`, (await ed(() => photofxEditor.step())).endsWith(` ${expected}`), true);
    if (tool === 'brush') {
      // The selection is outlined and what lies outside veiled; inside, the picture shows.
      const mid = pixelOf(v, at(v, (from[0] + to[0]) / 2, (from[1] + to[1]) / 2), { width: 600, height: 400 });
      const alpha = await ed(({ x, y }) => [[x, y], [5, 5]].map(([px, py]) => document.getElementById('overlay').getContext('2d').getImageData(px, py, 1, 1).data[3]), mid);
      await check('the brush leaves the picture inside its selection clear', alpha[0] === 0 && alpha[1] > 0, true);
      writeFileSync(join(work, 'selection-2.png'), Buffer.from(await ed(() => photofxEditor.maskPng()), 'base64'));
    }
    const level = await box('#params input[name=level]');
    await page.mouse.move(level.x + level.width * 0.5, level.y + level.height / 2);
    await page.mouse.down();
    await page.mouse.move(level.x + level.width * (tool === 'brush' ? 0.95 : 0.2), level.y + level.height / 2, { steps: 3 });
    await idle();
    const preview = await ed(() => photofxEditor.preview());
    await check(`${preview} while dragging`, await canvasHash(), nativeHash([...(await steps()), preview]));
    await page.mouse.up();
    await idle();
  }
  await apply();
  const index = (await steps()).length - 1;
  writeFileSync(join(work, `selection-${index + 1}.png`), Buffer.from(await ed((i) => photofxEditor.maskPng(i), index), 'base64'));
  await checkCommand(`after ${(await steps()).at(-1)}`);
  await page.click('#clear');
  await page.click('input[name=tool][value=none]');

  // A slider dragged on the whole picture: the warp's fast preview while the button is down,
  // the full warp on release; then applied and undone.
  await choose('twirl');
  const b = await box('#params input[name=angle]');
  await page.mouse.move(b.x + b.width * 0.5, b.y + b.height / 2);
  await page.mouse.down();
  await page.mouse.move(b.x + b.width * 0.8, b.y + b.height / 2, { steps: 5 });
  await idle();
  const angle = await page.$eval('#params input[name=angle]', (e) => e.value);
  const before = await steps();
  await check(`preview of twirl --angle ${angle} while dragging`, await canvasHash(), nativeHash([...before, `twirl --angle ${angle} --fast on`]));
  await page.mouse.up();
  await idle();
  await check(`twirl --angle ${angle} on release`, await canvasHash(), nativeHash([...before, `twirl --angle ${angle}`]));
  await apply();
  await page.click('#undo');
  await idle();
  await checkCommand(`undo back to ${(await steps()).at(-1)}`);
  const undone = await canvasHash();

  // Ctrl+Z while an effect is tried cancels it, and only it.
  await choose('brightness');
  await page.focus('#params input[name=level]');
  await key('ArrowLeft', 3);
  await idle();
  await page.keyboard.down('Control');
  await key('z');
  await page.keyboard.up('Control');
  await idle();
  await check('Ctrl+Z while previewing keeps the steps', await steps(), before);
  await check('Ctrl+Z while previewing shows the picture as it stands', await canvasHash(), undone);

  // A download while an effect is tried asks; "Apply it and download" (from the keyboard)
  // saves the picture the command makes.
  await choose('sepia');
  await page.click('#png');
  await page.waitForSelector('#ask[open]');
  await key('Enter');
  await idle();
  await check('download while previewing, applied first', await downloaded('coffee-edited.png'), commandHash(await chain(), 'coffee-edited.png'));

  // History: ten more steps, kept as the chain and a few checkpoints, not a picture per step;
  // the pictures in between rebuilt exactly, reached from the keyboard.
  for (const effect of ['invert', 'greyscale', 'vintage', 'sharpen', 'hue', 'invert']) {
    await page.click(`button[data-effect=${effect}]`);
    await apply();
  }
  const held = await ed(() => photofxEditor.history());
  await check(`${held.steps} steps held in ${held.pictures} pictures`, held.steps >= 9 && held.pictures <= 6, true);
  for (const i of [1, 7]) {
    await page.focus(`#history li:nth-child(${i + 1}) button`);
    await key('Enter');
    await idle();
    await checkCommand(`history step ${i}, chosen from the keyboard`);
  }
  // Before, switched on and off from the keyboard.
  const now = await canvasHash();
  await page.focus('#compare');
  await key(' ');
  await idle();
  await check('Before from the keyboard shows the picture as opened', await canvasHash(), opened);
  await key(' ');
  await idle();
  await check('and off again', await canvasHash(), now);

  // Every control and canvas has a name, and Tab reaches every control (with an effect open,
  // a painted selection to download and a history).
  await choose('twirl');
  const nameless = [];
  const canvases = [];
  const walk = (n) => {
    if (/^(button|checkbox|radio|slider|combobox|textbox|link|image|application|DisclosureTriangle|spinbutton)$/.test(n.role) && !n.name) nameless.push(n.role);
    if (/^(image|application)$/.test(n.role) && n.name) canvases.push(n.role);
    (n.children || []).forEach(walk);
  };
  walk(await page.accessibility.snapshot({ interestingOnly: false }));
  await check('every control has an accessible name', nameless, []);
  await check('both canvases have accessible names', canvases.sort(), ['application', 'image']);
  const wanted = await ed(() => {
    const all = [...document.querySelectorAll('button, input, select, textarea, a[href], summary, [tabindex]')];
    return all.filter((e, i) => {
      e.dataset.k = i;
      return e.getClientRects().length && !e.disabled && e.tabIndex >= 0 && !e.closest('dialog') && !(e.type === 'radio' && !e.checked);
    }).map((e) => e.dataset.k);
  });
  const reached = new Set();
  await page.focus('#open');
  for (let i = 0; i < 400 && reached.size < wanted.length; ++i) {
    reached.add(await ed(() => document.activeElement.dataset.k));
    await key('Tab');
  }
  await check('Tab reaches every control', wanted.filter((k) => !reached.has(k)).length, 0);

  // A rectangle drawn from the keyboard: from the cursor's start, the middle, three steps right
  // and two down (a step is a fiftieth of the longer side).
  await page.click('#cancel');
  await choose('sepia');
  await page.click('input[name=tool][value=rect]');
  await page.focus('#overlay');
  await key(' ');
  await key('ArrowRight', 3);
  await key('ArrowDown', 2);
  await key(' ');
  await idle();
  const { width: w, height: h } = await ed(() => photofxEditor.picture());
  const s = Math.round(Math.max(w, h) / 50);
  await check('a rectangle drawn from the keyboard', (await ed(() => photofxEditor.step())).endsWith(` --rect ${w >> 1},${h >> 1},${3 * s + 1},${2 * s + 1}`), true);
  await page.click('#clear');
  await page.click('input[name=tool][value=none]');

  await files;
  // Files opened with the keyboard: turned upright by their EXIF orientation as the tool's
  // --auto-orient turns them, and named as they are in the command.
  for (const [file, turnedSize] of [['phone.jpg', '400x600'], ['scan 2.png', '600x400'], ['pic.webp', '400x600']]) {
    await page.focus('#open');
    const [chooser] = await Promise.all([page.waitForFileChooser(), key('Enter')]);
    await chooser.accept([join(work, file)]);
    await page.waitForFunction((f) => document.querySelector('#history button').textContent === `open ${f}`, {}, file);
    await idle();
    await choose('invert');
    await apply();
    const out = `${file.replace(/\.[^.]*$/, '')}-edited.png`;
    const q = (name) => (name.includes(' ') ? `'${name}'` : name);
    await check(`${file}: turned and named in the command`, (await chain()).endsWith(` --auto-orient ${q(file)} ${q(out)}`), true);
    await check(`${file}: the command's picture`, (await canvasHash()).split(' ')[0] === turnedSize && (await canvasHash()), commandHash(await chain(), out));
  }

  // A picture the page shows reduced: a rectangle and an ellipse drawn with the mouse land where
  // the pointer was on the full picture; a slider's preview runs on the reduced copy (the canvas
  // before any effect), with the selection scaled to it; the picture is the command's.
  await (await page.$('#file')).uploadFile(join(work, 'big.png'));
  await page.waitForFunction(() => photofxEditor.picture().width === 1800);
  await idle();
  const vb = await box('#overlay');
  const big = { width: 1800, height: 1200 };
  await check('the large picture is shown from a reduced copy', await page.$eval('#view', (c) => c.width), 900);
  const reduced = await ed(() => document.getElementById('view').toDataURL('image/png'));
  writeFileSync(join(work, 'reduced.png'), Buffer.from(reduced.split(',')[1], 'base64'));
  await choose('blur');
  // A brush stroke there: the preview's selection is the painted one taken at the reduced
  // copy's pixels (the top left of each 2 x 2 block), as the tool reads a mask of that size.
  await page.click('input[name=tool][value=brush]');
  await drag(at(vb, 0.2, 0.3), at(vb, 0.7, 0.6), 10);
  const lbr = await box('#params input[name=level]');
  await page.mouse.move(lbr.x + lbr.width * 0.5, lbr.y + lbr.height / 2);
  await page.mouse.down();
  await page.mouse.move(lbr.x + lbr.width * 0.95, lbr.y + lbr.height / 2, { steps: 2 });
  await idle();
  const brushStep = await ed(() => photofxEditor.preview());
  const maskName = brushStep.match(/--mask (\S+)/)[1];
  writeFileSync(join(work, maskName), Buffer.from(await ed(async (scale) => {
    const img = new Image();
    img.src = `data:image/png;base64,${await photofxEditor.maskPng()}`;
    await img.decode();
    const full = new OffscreenCanvas(img.width, img.height).getContext('2d');
    full.drawImage(img, 0, 0);
    const src = full.getImageData(0, 0, img.width, img.height).data;
    const [w, h] = [Math.floor(img.width / scale), Math.floor(img.height / scale)];
    const out = document.createElement('canvas');
    [out.width, out.height] = [w, h];
    const d = out.getContext('2d').createImageData(w, h);
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const v = src[(y * scale * img.width + x * scale) * 4];
        d.data.set([v, v, v, 255], (y * w + x) * 4);
      }
    }
    out.getContext('2d').putImageData(d, 0, 0);
    return out.toDataURL('image/png').split(',')[1];
  }, 2), 'base64'));
  await check(`${brushStep} on the reduced copy`, await canvasHash(), commandHash(`photofx apply ${brushStep} reduced.png reduced-out.png`, 'reduced-out.png'));
  await page.mouse.up();
  await idle();
  await page.click('#clear');
  for (const tool of ['ellipse', 'rect']) {
    await page.click(`input[name=tool][value=${tool}]`);
    const [p, q] = [at(vb, 0.3, 0.35), at(vb, 0.55, 0.8)];
    await drag(p, q);
    const [a, c] = [pixelOf(vb, p, big), pixelOf(vb, q, big)];
    const expected = tool === 'rect' ? `--rect ${a.x},${a.y},${c.x - a.x + 1},${c.y - a.y + 1}` : `--ellipse ${a.x},${a.y},${c.x - a.x},${c.y - a.y}`;
    await check(`${tool} drawn at a scale of ${(vb.width / big.width).toFixed(3)}`, (await ed(() => photofxEditor.step())).endsWith(` ${expected}`), true);
  }
  const lb = await box('#params input[name=level]');
  await page.mouse.move(lb.x + lb.width * 0.5, lb.y + lb.height / 2);
  await page.mouse.down();
  await page.mouse.move(lb.x + lb.width * 0.9, lb.y + lb.height / 2, { steps: 2 });
  await idle();
  const reducedStep = await ed(() => photofxEditor.preview());
  await check(`${reducedStep} on the reduced copy`, await canvasHash(), commandHash(`photofx apply ${reducedStep} reduced.png reduced-out.png`, 'reduced-out.png'));
  await page.mouse.up();
  await idle();
  const drawn = await ed(() => photofxEditor.step());
  await apply();
  await check('the command holds the step as drawn', (await chain()).includes(drawn), true);
  await check('the large picture', await ed(() => photofxEditor.digest()), commandHash(await chain(), 'big-edited.png'));

  // A file that is not a picture is refused with a message, and the picture stays.
  const kept = await canvasHash();
  await (await page.$('#file')).uploadFile(join(work, 'notes.txt'));
  await page.waitForSelector('#message:not([hidden])');
  await check('a file that is not a picture', await page.$eval('#message', (e) => e.textContent.startsWith('notes.txt is not a picture')) && (await canvasHash()), kept);
} finally {
  hasher.stdin.end();
  await browser.closeAndClean();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures === 0 && passes > 0 ? 0 : 1);
