// The editor's slider preview in headless chromium, per effect: a picture of the size given
// (1080 x 720 by default) is opened, each effect chosen, and its first slider dragged a step at a
// time; the time from a move to its preview on the canvas is measured. Prints
// "name<TAB>median<TAB>first<TAB>slider" lines: the median of the drag's moves after its first,
// and the first move (which hands the display copy to the worker's module); slider is 0 for an
// effect without one, timed from the click that renders it, in both columns.
//
//   node web-preview.mjs URL [WIDTHxHEIGHT] [EFFECT,...]
//   (the page served from build/wasm/web; beside web/chromium.mjs)
import { launchChromium } from './chromium.mjs';

const browser = await launchChromium();
const page = await browser.newPage();
page.setDefaultTimeout(120000);
await page.setViewport({ width: 1600, height: 1000 });
await page.goto(process.argv[2]);
const [width, height] = (process.argv[3] || '1080x720').split('x').map(Number);
const only = process.argv[4] ? new Set(process.argv[4].split(',')) : null;
const idle = () => page.waitForFunction(() => window.photofxEditor && photofxEditor.idle());
await page.waitForFunction(() => document.getElementById('view').width === 600);
await idle();
// The sample, scaled to the size asked for, opened as a file (a JPEG: encoding a large PNG in
// the page takes longer than the whole run).
await page.evaluate(async ([w, h]) => {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  c.getContext('2d').drawImage(document.getElementById('view'), 0, 0, w, h);
  const big = w * h > 1600 * 1200;
  const blob = await new Promise((r) => c.toBlob(r, big ? 'image/jpeg' : 'image/png', 0.92));
  const files = new DataTransfer();
  files.items.add(new File([blob], big ? 'preview.jpg' : 'preview.png', { type: blob.type }));
  const input = document.getElementById('file');
  input.files = files.files;
  input.dispatchEvent(new Event('change'));
}, [width, height]);
await page.waitForFunction((w) => document.getElementById('view').width !== 600 ||
                           w === 600, {}, width);
await idle();
const names = await page.$$eval('#effects button', (bs) => bs.map((b) => b.dataset.effect));
for (const name of names.filter((n) => !only || only.has(n))) {
  const ms = await page.evaluate(async (name) => {
    const done = () => new Promise((resolve) => {
      document.addEventListener('photofx-idle', () => setTimeout(resolve, 0), { once: true });
    });
    let t0 = performance.now();
    let finished = done();
    document.querySelector(`#effects button[data-effect="${name}"]`).click();
    await finished;
    const times = [performance.now() - t0];
    // One drag: eight moves, the first of which hands the worker's module the display copy.
    const s = document.querySelector('#params input[type=range]');
    for (let i = 0; s && i < 8; ++i) {
      t0 = performance.now();
      finished = done();
      s.value = Number(s.value) + (Number(s.value) < Number(s.max) ? 1 : -1);
      s.dispatchEvent(new Event('input'));
      await finished;
      times.push(performance.now() - t0);
    }
    document.getElementById('cancel').click();
    if (times.length === 1) return [times[0], times[0], 0];
    const first = times[1];
    const rest = times.slice(2).sort((a, b) => a - b);
    return [rest[3], first, 1];
  }, name);
  console.log(`${name}\t${ms[0].toFixed(1)}\t${ms[1].toFixed(1)}\t${ms[2]}`);
}
await browser.closeAndClean();
