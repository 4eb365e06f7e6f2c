// The editor's memory in headless chromium: a 24-megapixel JPEG is opened and ten steps applied,
// and the browser's processes (all of them: the browser, the page's renderer with its worker, the
// GPU and utility processes) are measured by their proportional set size, after garbage
// collection in the page and the worker, against the page with its sample before the photograph.
// Also the largest size seen while the steps run, and how long an undo takes. Prints
// "name<TAB>value" lines.
//
//   node web-memory.mjs URL SAMPLE   (the page served from build/wasm/web, the sample photograph it
//   is made from; beside web/chromium.mjs)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium } from './chromium.mjs';

const kWidth = 6000;
const kHeight = 4000;
const kSteps = ['brightness', 'contrast', 'vintage', 'blur', 'sepia', 'twirl', 'sharpen', 'soft-glow', 'saturation', 'vignette'];

const dir = mkdtempSync(join(tmpdir(), 'photofx-memory-'));
const photo = join(dir, 'photo24.jpg');
const made = spawnSync('/usr/bin/python3', ['-c', `import sys
from PIL import Image
Image.open(sys.argv[1]).convert('RGB').resize((${kWidth}, ${kHeight}), Image.BICUBIC).save(sys.argv[2], quality=90)`,
process.argv[3], photo], { encoding: 'utf8' });
if (made.status !== 0) throw new Error(made.stderr);

const browser = await launchChromium(['--js-flags=--expose-gc']);
// The browser's process and all below it.
function processes() {
  const parent = new Map();
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      parent.set(pid, readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ')[1]);
    } catch {
      // gone meanwhile
    }
  }
  const tree = new Set([String(browser.process().pid)]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, ppid] of parent) {
      if (tree.has(ppid) && !tree.has(pid)) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  return tree;
}
function pss() {
  let kb = 0;
  for (const pid of processes()) {
    try {
      kb += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
    } catch {
      // gone meanwhile
    }
  }
  return kb / 1024;
}

const page = await browser.newPage();
page.setDefaultTimeout(600000);
await page.setViewport({ width: 1600, height: 1000 });
await page.goto(process.argv[2]);
const idle = () => page.waitForFunction(() => window.photofxEditor && photofxEditor.idle() && document.body.dataset.busy === '0');
const settled = async () => {
  await idle();
  for (let i = 0; i < 3; ++i) {
    await page.evaluate(() => gc());
    for (const w of page.workers()) await w.evaluate(() => gc());
    await new Promise((r) => setTimeout(r, 500));
  }
  return pss();
};
await page.waitForFunction(() => document.getElementById('view').width === 600);
const base = await settled();

let peak = 0;
const sampler = setInterval(() => (peak = Math.max(peak, pss())), 200);
await (await page.$('#file')).uploadFile(photo);
await page.waitForFunction((w) => photofxEditor.picture() && photofxEditor.picture().width === w, {}, kWidth);
const opened = await settled();
for (const name of kSteps) {
  await page.click(`button[data-effect="${name}"]`);
  await page.click('#apply');
  await idle();
}
const applied = await settled();
clearInterval(sampler);
const held = await page.evaluate(() => photofxEditor.history());
const timed = async (f) => {
  const t0 = performance.now();
  await f();
  await idle();
  return (performance.now() - t0) / 1000;
};
const undoOne = await timed(() => page.click('#undo'));
const undoFar = await timed(() => page.click('#history li:nth-child(6) button'));
await browser.closeAndClean();
rmSync(dir, { recursive: true, force: true });

const picture = (kWidth * kHeight * 4) / 1048576;
console.log(`picture_mb\t${picture.toFixed(0)}`);
console.log(`opened_mb\t${(opened - base).toFixed(0)}`);
console.log(`applied_mb\t${(applied - base).toFixed(0)}`);
console.log(`peak_mb\t${(peak - base).toFixed(0)}`);
console.log(`steps\t${kSteps.join(', ')}`);
console.log(`pictures_held\t${held.pictures}`);
console.log(`undo_one_s\t${undoOne.toFixed(1)}`);
console.log(`undo_to_5_s\t${undoFar.toFixed(1)}`);
