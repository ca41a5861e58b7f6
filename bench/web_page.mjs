// The web page's figures in Chromium's headless shell with the network closed: its size, the time
// to the first painted screen, key to painted screen, the canvas area drawn and the processor time
// of the renderer and GPU processes while waiting and during timed scrolls, on the tour and the largest
// document. usage: node bench/web_page.mjs [BUILD] [SECONDS]   (prints a Markdown table)
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(process.argv[2] || 'build');
const seconds = Number(process.argv[3] || 10);
const {chromium} = createRequire(join(root, 'tests', 'web', 'package.json'))('playwright-core');
const browserPath = process.env.CHROMIUM || ['/usr/lib/chromium/chromium-headless-shell', '/usr/lib/chromium/headless_shell',
  '/usr/bin/chromium-headless-shell'].find((p) => existsSync(p));

const work = mkdtempSync(join(tmpdir(), 'viewer-web-bench-'));
const run = (program, args) => execFileSync(join(build, program), args, {maxBuffer: 1 << 26});

// The largest document a viewer takes (the text and its line table within 59,544 bytes, so about
// 58 KB of text where a 60 KB one was asked for): prose with colours and an anchor every 100 lines.
const words = 'the quick brown fox jumps over the lazy dog while a reader pages through the text'.split(' ');
const lines = [];
for (let i = 0, size = 0; size + 2 * i < 59000; ++i) {
  let line = (i % 100 === 0 ? `~#${(i / 100) % 10}~1E Section ${i / 100} ~17 ` : '') + `${i}: `;
  for (let w = 0; line.length < 30 + (i * 7) % 45; ++w) line += words[(i + w) % words.length] + ' ';
  lines.push(line);
  size += line.length + 2;
}
const documents = [['the tour', join(root, 'docs', 'tour.txt')], ['58 KB document', join(work, 'large.txt')]];
writeFileSync(documents[1][1], lines.join('\r\n') + '\r\n');

// Every canvas write is noted with its time and area, from before the page's script runs.
const recorder = () => {
  const record = (window.canvasWrites = {times: [], area: 0, keyAt: 0, latencies: []});
  const proto = CanvasRenderingContext2D.prototype;
  const note = (area) => {
    record.times.push(performance.now());
    record.area += area;
  };
  const put = proto.putImageData, fill = proto.fillRect;
  proto.putImageData = function (image, x, y, ...dirty) {
    note(dirty.length === 4 ? Math.max(0, dirty[2]) * Math.max(0, dirty[3]) : image.width * image.height);
    return put.call(this, image, x, y, ...dirty);
  };
  proto.fillRect = function (x, y, w, h) {
    note(w * h);
    return fill.call(this, x, y, w, h);
  };
  // Key to painted screen: the last write the key's own task made (the viewer runs within it).
  addEventListener('keydown', (e) => {
    const at = e.timeStamp, before = record.times.length;
    setTimeout(() => {
      if (record.times.length > before) record.latencies.push(record.times[record.times.length - 1] - at);
    }, 0);
  }, {capture: true});
};

function processTimes(browserPid) {  // utime+stime in clock ticks of the renderer and GPU processes
  const times = {renderer: 0, gpu: 0};
  const children = new Map();
  for (const name of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      children.set(Number(name), {parent: Number(fields[1]), time: Number(fields[11]) + Number(fields[12]),
        cmdline: readFileSync(`/proc/${name}/cmdline`, 'utf8')});
    } catch {
      // a process that ended while it was read
    }
  }
  const under = (pid) => {
    for (let p = pid; p > 1; p = children.get(p)?.parent ?? 0) if (p === browserPid) return true;
    return false;
  };
  for (const [pid, p] of children) {
    if (!under(pid)) continue;
    if (p.cmdline.includes('--type=renderer')) times.renderer += p.time;
    if (p.cmdline.includes('--type=gpu-process')) times.gpu += p.time;
  }
  return times;
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
};
const ms = (v) => (v === undefined ? 'n/a' : v.toFixed(1) + ' ms');

const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({executablePath: browserPath, args});
const browserPid = process.pid;  // the browser runs under this process
const hz = Number(execFileSync('getconf', ['CLK_TCK']).toString());
const results = [];
try {
  for (const [name, text] of documents) {
    const image = join(work, 'doc.exe'), html = join(work, 'doc.html');
    run('viewer-pack', ['-o', image, text]);
    run('viewer', ['--export', 'web', '-o', html, image]);
    const bytes = readFileSync(html);
    const context = await browser.newContext({offline: true, viewport: {width: 1280, height: 800}});
    await context.route(/^(?!file:|blob:|data:)/, (route) => route.abort());
    await context.addInitScript(recorder);
    const page = await context.newPage();
    const r = {name, raw: bytes.length, gzipped: gzipSync(bytes, {level: 9}).length};

    const firsts = [];
    for (let i = 0; i < 5; ++i) {
      await page.goto('file://' + html);
      await page.evaluate(() => window.viewer.ready);
      await page.waitForFunction(() => window.canvasWrites.times.length > 0);
      firsts.push(await page.evaluate(() => window.canvasWrites.times[0]));
    }
    r.firstPaint = percentile(firsts, 0.5);

    const keyLatency = async (key, back) => {
      await page.evaluate(() => (window.canvasWrites.latencies = []));
      for (let i = 0; i < 200; ++i) {
        const before = await page.evaluate(() => window.canvasWrites.latencies.length);
        await page.keyboard.press(key);
        await page.waitForTimeout(5);
        if ((await page.evaluate(() => window.canvasWrites.latencies.length)) === before) await page.keyboard.press(back);
      }
      return page.evaluate(() => window.canvasWrites.latencies);
    };
    await page.keyboard.press('Home');
    const down = await keyLatency('ArrowDown', 'Home');
    const pageDown = await keyLatency('PageDown', 'Home');
    r.down = [percentile(down, 0.5), percentile(down, 0.95)];
    r.pageDown = [percentile(pageDown, 0.5), percentile(pageDown, 0.95)];

    const measure = async (label, keys) => {
      await page.evaluate(() => window.viewer.restart({testClock: false}));  // the viewer again, at the top
      await page.evaluate(() => window.viewer.idle());
      for (const k of keys) await page.keyboard.press(k);
      await page.waitForTimeout(500);
      const area0 = await page.evaluate(() => window.canvasWrites.area);
      const t0 = processTimes(browserPid), start = Date.now();
      await page.waitForTimeout(seconds * 1000);
      const t1 = processTimes(browserPid), elapsed = (Date.now() - start) / 1000;
      const area = (await page.evaluate(() => window.canvasWrites.area)) - area0;
      r[label] = {renderer: (100 * (t1.renderer - t0.renderer)) / hz / elapsed, gpu: (100 * (t1.gpu - t0.gpu)) / hz / elapsed,
        screens: area / (640 * 400) / elapsed};
    };
    await measure('waiting', []);
    await measure('scrolling', ['Control+s']);
    await measure('slowest', ['Control+s', 'Delete', 'Delete', 'Delete', 'Delete', 'Delete']);
    await context.close();
    results.push(r);
  }
} finally {
  await browser.close();
  rmSync(work, {recursive: true, force: true});
}

const cpu = (m) => `${m.renderer.toFixed(1)}% + ${m.gpu.toFixed(1)}%, ${(100 * m.screens).toFixed(1)}%`;
const rows = [
  ['page, raw / gzipped', (r) => `${r.raw.toLocaleString('en')} / ${r.gzipped.toLocaleString('en')} B`],
  ['navigation to first painted screen (median of 5)', (r) => ms(r.firstPaint)],
  ['Down: key to painted screen, median / p95', (r) => `${ms(r.down[0])} / ${ms(r.down[1])}`],
  ['PgDn: key to painted screen, median / p95', (r) => `${ms(r.pageDown[0])} / ${ms(r.pageDown[1])}`],
  ['waiting for a key: renderer + GPU, screens drawn a second', (r) => cpu(r.waiting)],
  ['timed scroll, 8 ticks a line: the same', (r) => cpu(r.scrolling)],
  ['timed scroll, 256 ticks a line: the same', (r) => cpu(r.slowest)],
];
console.log(`| ${seconds} s a measurement, processor time as a share of one core | ${results.map((r) => r.name).join(' | ')} |`);
console.log(`|---|${results.map(() => '---').join('|')}|`);
for (const [label, cell] of rows) console.log(`| ${label} | ${results.map(cell).join(' | ')} |`);
