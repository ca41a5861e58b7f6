// The index page of a collection site in a real browser, opened from file:// with no network:
// every document a row with its picture, the search over their text, sorting, escaping, and
// the page's policy, which lets its own script and search.js run and nothing injected.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium} from './chromium.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const build = process.env.BUILD;
assert.ok(build, 'set BUILD to the native build folder');

const work = mkdtempSync(join(tmpdir(), 'viewer-site-'));
const run = (program, args) => execFileSync(join(build, program), args, {maxBuffer: 1 << 26});
const collection = join(work, 'collection');
mkdirSync(join(collection, 'texts'), {recursive: true});
const pack = (name, title, text) => {
  const source = join(work, name.replace('/', '-') + '.txt');
  writeFileSync(source, text);
  run('viewer-pack', ['--title', title, '-o', join(collection, name), source]);
};
pack('ZEBRA.EXE', 'Striped animals', 'The zebra has stripes.\nIt lives in Africa.\n');
pack('LONG.EXE', 'A longer one', Array.from({length: 40}, (_, i) => `line ${i} about okapi`).join('\n') + '\n');
pack('texts/HOSTILE.EXE', '<img src=x onerror="window.hit=1"> & co', 'nothing to see, zebu\n');
writeFileSync(join(collection, 'texts', 'README.TXT'), 'a zebra in a text that is no document\n');
const site = join(work, 'site');
run('viewer', ['--export', 'site', '-o', site, collection]);

let browser, page;
const requests = [];

before(async () => {
  browser = await launchChromium();
  page = await browser.newPage();
  page.on('request', (r) => requests.push(r.url()));
  await page.addInitScript(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.violatedDirective));
  });
  await page.goto('file://' + join(site, 'index.html'));
  await page.waitForFunction(() => !document.getElementById('search').disabled);
});

after(async () => {
  await browser?.close();
  rmSync(work, {recursive: true, force: true});
});

const shownTitles = () => page.$$eval('tbody tr:not([hidden]) td:nth-child(2) a:first-child', (as) => as.map((a) => a.textContent));
const searchFor = async (query) => {
  await page.fill('#search', query);
  await page.waitForFunction((q) => document.getElementById('search').dataset.shown === q, query);
  return shownTitles();
};

test('every document is a row with its picture, and nothing else is', async () => {
  assert.deepEqual(await shownTitles(), ['A longer one', 'Striped animals', '<img src=x onerror="window.hit=1"> & co']);
  const pictures = await page.$$eval('tbody img', (imgs) => Promise.all(imgs.map((img) => img.decode().then(() => img.naturalWidth))));
  assert.deepEqual(pictures, [640, 640, 640]);
  assert.equal(await page.evaluate(() => window.hit), undefined);  // the title stayed text
  assert.equal(await page.textContent('#count'), '3 documents');
});

test('the search finds words of the text, title and file name, every word of the query', async () => {
  assert.deepEqual(await searchFor('zebra'), ['Striped animals']);
  assert.deepEqual(await searchFor('ZEB'), ['Striped animals', '<img src=x onerror="window.hit=1"> & co']);
  assert.deepEqual(await searchFor('okapi line'), ['A longer one']);
  assert.deepEqual(await searchFor('zebra okapi'), []);
  assert.deepEqual(await searchFor('hostile'), ['<img src=x onerror="window.hit=1"> & co']);
  assert.deepEqual(await searchFor('striped'), ['Striped animals']);
  assert.equal(await page.textContent('#count'), '1 of 3 documents');
  await searchFor('');
  assert.equal((await shownTitles()).length, 3);
});

test('the columns sort both ways', async () => {
  const sortBy = async (key) => {
    await page.click(`thead button[data-key="${key}"]`);
    return page.$$eval('tbody tr', (rows) => rows.map((r) => Number(r.dataset.lines)));
  };
  assert.deepEqual(await sortBy('lines'), [1, 2, 40]);
  assert.deepEqual(await sortBy('lines'), [40, 2, 1]);
  assert.equal(await page.getAttribute('thead th:nth-child(5)', 'aria-sort'), 'descending');
  await page.click('thead button[data-key="title"]');
  assert.deepEqual(await shownTitles(), ['<img src=x onerror="window.hit=1"> & co', 'A longer one', 'Striped animals']);
  await page.click('thead button[data-key="size"]');
  const sizes = await page.$$eval('tbody tr', (rows) => rows.map((r) => Number(r.dataset.size)));
  assert.deepEqual(sizes, sizes.slice().sort((a, b) => a - b));
});

test('the page runs offline under its policy, and a script put into it does not run', async () => {
  assert.deepEqual(await page.evaluate(() => window.violations), []);
  assert.deepEqual(requests.filter((u) => !u.startsWith('file://')), []);
  const html = readFileSync(join(site, 'index.html'), 'utf8');
  assert.match(html, /<meta http-equiv="Content-Security-Policy" content="default-src 'none'; [^"]*">/);
  const injected = join(site, 'injected.html');
  writeFileSync(injected, html.replace('</body>', '<script>window.injected = 1</script></body>'));
  const other = await browser.newPage();
  await other.addInitScript(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.violatedDirective));
  });
  await other.goto('file://' + injected);
  await other.waitForFunction(() => !document.getElementById('search').disabled);  // its own scripts ran
  assert.equal(await other.evaluate(() => window.injected), undefined);
  assert.ok((await other.evaluate(() => window.violations)).includes('script-src-elem'));
  await other.close();
});

test('a title opens the document in the viewer, its archive page beside it', async () => {
  const [title, archive] = await page.$$eval('tbody tr[data-lines="40"] td:nth-child(2) a', (as) => as.map((a) => a.href));
  assert.ok(existsSync(fileURLToPath(archive)));
  if (!existsSync(fileURLToPath(title))) return;  // a build without the web page
  const other = await browser.newPage();
  await other.goto(title);
  await other.waitForFunction(() => window.viewer?.screen && window.viewer.screen().state === 'key');
  const header = await other.evaluate(() => {
    const {cells} = window.viewer.screen();
    return Array.from({length: 80}, (_, i) => String.fromCharCode(cells[2 * i])).join('');
  });
  assert.match(header, /A longer one/);
  await other.close();
});
