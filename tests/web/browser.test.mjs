// The web page in a real browser (Chromium's headless shell, opened from file:// with no network):
// the same keys on the page and on the virtual console give the same cells, the canvas draws
// the PNG export's pixels, and T's writes become downloads.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

import {launchChromium} from './chromium.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const build = process.env.BUILD;
assert.ok(build, 'set BUILD to the native build folder');
assert.ok(existsSync(join(here, 'node_modules', 'playwright-core')),
  'no playwright-core in tests/web/node_modules: scripts/bootstrap installs it from the lock file');

const work = mkdtempSync(join(tmpdir(), 'viewer-web-'));
const run = (program, args) => execFileSync(join(build, program), args, {maxBuffer: 1 << 26});

// A document with most of the markup: colours, blink, hidden text, anchors, header and footer
// directives, a wait, a key lock, and long lines to pan over.
const lines = ['~1F~/H{  Directives and colours  }Top line, ~4Ered on yellow~1F, ~9Eblinking~1F, ~~ a tilde',
  '~/F{Footer from the document}This line wrote the footer.'];
for (let i = 2; i < 120; ++i) {
  let line = `line ${i}: ` + 'the quick brown fox jumps over the lazy dog '.repeat(i % 7);
  if (i === 30) line = '~#1Anchor one is here ~2Fgreen~1F text';
  if (i === 55) line = 'Hidden: ~/Osecret words~/N shown again';
  if (i === 70) line = '~#2Anchor two ~/Wwaited for a key';
  if (i === 90) line = '~#3Locked: ~/Ponly F-keys and Esc now';
  if (i === 91) line = 'unlock~/R here';
  if (i === 100) line = 'A command that a page never runs: ~/X{echo ran >&2} the line goes on';
  lines.push(line);
}
const fixtureText = join(work, 'fixture.txt');
writeFileSync(fixtureText, lines.join('\n') + '\n');
const fixture = join(work, 'fixture.exe');
run('viewer-pack', ['--title', 'Fixture <&> "quoted"', '-o', fixture, fixtureText]);
const tour = join(work, 'tour.exe');
run('viewer-pack', ['--title', 'A tour of the viewer', '-o', tour, join(here, '..', '..', 'docs', 'tour.txt')]);

const pages = {};
for (const [name, image] of [['fixture', fixture], ['tour', tour]]) {
  pages[name] = join(work, name + '.html');
  run('viewer', ['--export', 'web', '-o', pages[name], image]);
}
pages.pressed = join(work, 'pressed.html');
run('viewer', ['--export', 'web', '--keys', "F1 Down 'x'", '-o', pages.pressed, tour]);
const waiting = join(work, 'waiting.txt');
writeFileSync(waiting, 'line one\nPress a key ~/W\nline three\n');
pages.waited = join(work, 'waited.html');
run('viewer', ['--export', 'web', '--keys', 'Space Esc', '-o', pages.waited, waiting]);
// Texts in other code pages: each page carries its code page, the DOS image gets it from --codepage.
const codePageTexts = [
  ['russian', '866', 'Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЖ ЩУКА'],
  ['greek', '737', 'Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. ΆΈΉΊΌΎΏ ϊϋ'],
  ['polish', '852', 'Zażółć gęślą jaźń. Pchnąć w tę łódź jeża. ŁÓDŹ ŚĆ'],
];
const codePageImages = {};
for (const [name, codePage, line] of codePageTexts) {
  const text = join(work, name + '.txt');
  writeFileSync(text, `~1F${line}\n┌─┐ the boxes of every page\n`);
  codePageImages[name] = join(work, name + '.exe');
  run('viewer-pack', ['--codepage', codePage, '-q', '--title', line.slice(0, 12), '-o', codePageImages[name], text]);
  pages[name] = join(work, name + '.html');
  if (name === 'russian') {  // a page made from the DOS image and its --codepage, the others straight from the text
    run('viewer', ['--codepage', codePage, '--export', 'web', '-o', pages[name], codePageImages[name]]);
  } else {
    run('viewer-pack', ['--codepage', codePage, '--web', '--title', line.slice(0, 12), '-o', pages[name], text]);
  }
}
const archives = {};
for (const [name, image] of [['fixture', fixture], ['tour', tour]]) {
  archives[name] = join(work, name + '-all.html');
  run('viewer', ['--export', 'html', '--all', '-o', archives[name], image]);
}

let browser, page;
const requests = [];

before(async () => {
  browser = await launchChromium();
  page = await browser.newPage({acceptDownloads: true});
  page.on('request', (r) => requests.push(r.url()));
  page.on('pageerror', (e) => console.error('page error:', e.message));
});

after(async () => {
  await browser?.close();
  rmSync(work, {recursive: true, force: true});
});

let loaded = null;
async function open(name) {
  if (loaded === name) return;
  await page.goto('file://' + pages[name]);
  await page.evaluate(() => window.viewer.ready);
  loaded = name;
}

// The virtual console's screen for key groups ["TICK:KEYS", ...], and the page's for the same keys.
function nativeScreen(image, groups) {
  return JSON.parse(run('web_cells', [image, ...groups]).toString());
}
async function pageScreen(name, keys) {
  await open(name);
  return page.evaluate(async (k) => {
    window.viewer.restart({keys: k, budget: 20000});
    await window.viewer.idle();
    return {...window.viewer.screen(), downloads: window.viewer.downloads, prints: window.viewer.prints};
  }, keys);
}

function rowsOf(cells) {
  const rows = [];
  for (let r = 0; r < 25; ++r) {
    let text = '', attributes = '';
    for (let c = 0; c < 80; ++c) {
      text += String.fromCharCode(cells[(r * 80 + c) * 2]);
      attributes += cells[(r * 80 + c) * 2 + 1].toString(16).padStart(2, '0');
    }
    rows.push(text + ' ' + attributes);
  }
  return rows;
}

async function sameScreen(name, image, groups) {
  const expected = nativeScreen(image, groups);
  const shown = await pageScreen(name, expected.keys);
  assert.deepEqual(rowsOf(shown.cells), rowsOf(expected.cells), 'the cells');
  assert.deepEqual(shown.cursor, expected.cursor, 'the cursor');
  assert.equal(shown.bells, expected.bells, 'the bells');
  assert.equal(shown.state === 'ended', expected.ended, 'whether the viewer ended');
  return {expected, shown};
}

// The pixels of the canvas that differ from the PNG export's, and the PNG's size.
async function canvasAgainstPng(png) {
  return page.evaluate(async (pngBase64) => {
    window.viewer.freeze({blinkOn: true});  // the PNG shows blinking text lit and no cursor
    const canvas = document.getElementById('screen');
    const drawn = canvas.getContext('2d').getImageData(0, 0, 640, 400).data;
    const bytes = Uint8Array.from(atob(pngBase64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
    const reference = new OffscreenCanvas(640, 400).getContext('2d');
    reference.drawImage(bitmap, 0, 0);
    const wanted = reference.getImageData(0, 0, 640, 400).data;
    window.viewer.freeze(null);
    let count = 0;
    for (let i = 0; i < wanted.length; ++i) if (wanted[i] !== drawn[i]) ++count;
    return {count, width: bitmap.width, height: bitmap.height};
  }, png.toString('base64'));
}

describe('the page and the virtual console, cell for cell', () => {
  const cases = [
    ['tour: the first screen', 'tour', []],
    ['tour: paging down and up, end and home', 'tour', ['0:PgDn PgDn PgUp', '0:End PgUp Up Up', '0:Home Down']],
    ['tour: the anchors F1 F2 F3, again and wrapping', 'tour', ['0:F1 F2 F3 F1 F1']],
    ['tour: a search, then Cont', 'tour', ["0:F 'anchor' Enter C"]],
    ['tour: go to a line', 'tour', ["0:N '40' Enter"]],
    ['tour: Esc ends, the last screen stays', 'tour', ['0:PgDn Esc']],
    ['fixture: colours, blink, header and footer', 'fixture', []],
    ['fixture: panning right and back', 'fixture', ['0:Right Right Right Left']],
    ['fixture: hidden text and its anchors', 'fixture', ['0:F1 Down Down F2']],
    ['fixture: the wait directive takes a key', 'fixture', ['0:F2 x Down']],
    ['fixture: the key lock holds PgDn back', 'fixture', ['0:F3 PgDn PgDn F3']],
    ['fixture: the field editor (insert, delete, home, backspace)',
      'fixture', ["0:F 'quikc' Left Left Backspace Right 'k' Ins 'X' Del Home 'fox' Enter"]],
    ['fixture: a prompt left open', 'fixture', ["0:N '12'"]],
    ['fixture: a timed scroll on the test clock, sped up and ended by a key', 'fixture', ['0:Ctrl+S', '40:Ins', '200:x']],
    ['fixture: a timed scroll paused with Space', 'fixture', ['0:Ctrl+S', '30:Space', '100:Space', '150:Esc']],
    ['fixture: a timed scroll up to the top', 'fixture', ['0:End Alt+U']],
    ['fixture: a timed scroll to the end runs out of the test clock', 'fixture', ['0:Ctrl+S']],
  ];
  for (const [title, name, groups] of cases)
    test(title, () => sameScreen(name, name === 'tour' ? tour : fixture, groups));

  test("T's file becomes a download of the text block, byte for byte", async () => {
    const {expected, shown} = await sameScreen('fixture', fixture, ["0:T 'C:\\DOCS\\OUT.TXT' Enter"]);
    assert.equal(expected.downloads.length, 1);
    assert.deepEqual(shown.downloads, expected.downloads);
    const text = run('viewer', ['--extract', fixture]);
    assert.deepEqual(shown.downloads[0].bytes, Array.from(text));
    assert.equal(shown.downloads[0].name, 'OUT.TXT');
  });

  test('LPT1 and PRN go to the print dialog, as UTF-8', async () => {
    const {expected, shown} = await sameScreen('fixture', fixture, ["0:T 'lpt1' Enter T 'PRN:' Enter"]);
    assert.equal(shown.prints.length, 2);
    assert.deepEqual(shown.prints, expected.prints);
    assert.ok(shown.prints[0].includes('Anchor one is here'));
  });

  test('an empty name rings the bell and writes nothing', async () => {
    const {shown} = await sameScreen('fixture', fixture, ['0:T Enter']);
    assert.equal(shown.downloads.length, 0);
  });
});

describe('the page in the browser', () => {
  test('the canvas draws the PNG export pixel for pixel', async () => {
    for (const [name, image, keys] of [['tour', tour, ''], ['tour', tour, 'F1'], ['fixture', fixture, ''],
      ['fixture', fixture, 'F1 Right']]) {
      const png = run('viewer', ['--export', 'png', '--keys', keys, image]);
      const groups = keys ? ['0:' + keys] : [];
      const {keys: pressed} = nativeScreen(image, groups);
      await pageScreen(name, pressed);
      assert.deepEqual(await canvasAgainstPng(png), {count: 0, width: 640, height: 400}, `${name} after "${keys}"`);
    }
  });

  test('a page in another code page draws its glyphs as the PNG export does, and names them in text', async () => {
    for (const [name, codePage, line] of codePageTexts) {
      const png = run('viewer', ['--codepage', codePage, '--export', 'png', codePageImages[name]]);
      await pageScreen(name, []);
      assert.equal((await canvasAgainstPng(png)).count, 0, `${name}: pixels that differ from the PNG export`);
      const text = await page.evaluate(() => document.body.innerText);
      assert.ok(text.includes(line), `${name}: the screen's text beside the canvas`);
      assert.equal(await page.title(), line.slice(0, 12), `${name}: the title`);
    }
  });

  // Keys pressed on the browser's keyboard, and the same keys as the tool takes them.
  const typed = [
    // (Keys typed one by one meet a wait directive after it has emptied the queue, which keys queued at
    // once do not: these stay clear of the fixture's ~/W.)
    [['F1', 'ArrowDown', 'PageUp', 'ArrowUp'], 'F1 Down PgUp Up'],
    [['f', 'Shift+A', 'b', '1', 'Shift+Digit2', 'Backspace', 'ArrowLeft', 'Insert', 'x', 'Enter'],
      "F 'Ab1@' Backspace Left Ins 'x' Enter"],
    [['ArrowRight', 'End', 'Home', 'F1', 'Escape'], 'Right End Home F1 Esc'],
    [['Control+s'], 'Ctrl+S'],
    [['End', 'Alt+u'], 'End Alt+U'],
    [['n', '4', '2', 'Enter', 'Shift+F1', 'Control+F1', 'Alt+F1'], "N '42' Enter"],
    [['n', '9', '7', 'Enter', 'Numpad8', 'Numpad2', 'Numpad2'], "N '97' Enter Up Down Down"],
  ];
  for (const [presses, names] of typed)
    test(`browser keys ${presses.join(' ')} arrive as the PC keyboard gives them`, async () => {
      await open('fixture');
      await page.evaluate(async () => {
        window.viewer.restart({keys: [], budget: 20000});
        await window.viewer.idle();
      });
      for (const k of presses) await page.keyboard.press(k);
      await page.evaluate(() => window.viewer.idle());
      const expected = nativeScreen(fixture, ['0:' + names]);
      assert.deepEqual(rowsOf((await page.evaluate(() => window.viewer.screen())).cells), rowsOf(expected.cells));
    });

  test("the cursor is the PC's underline on scan lines 13 and 14, in the cell's colour", async () => {
    await pageScreen('fixture', nativeScreen(fixture, ['0:F']).keys);
    const cursor = await page.evaluate(() => {
      window.viewer.freeze({blinkOn: true, cursor: true});
      const {cursor: [row, column]} = window.viewer.screen();
      const rows = [];
      for (const y of [12, 13, 14, 15]) {
        const d = document.getElementById('screen').getContext('2d').getImageData(column * 8, row * 16 + y, 8, 1).data;
        rows.push(Array.from({length: 8}, (_, x) => (d[x * 4] << 16 | d[x * 4 + 1] << 8 | d[x * 4 + 2]).toString(16)).join(' '));
      }
      window.viewer.freeze(null);
      return {row, column, rows};
    });
    assert.deepEqual([cursor.row, cursor.column], [24, 15]);  // the Find prompt's field
    // The field's blank cells are 0x71, blue on grey: a grey cell with a blue underline.
    const blank = Array(8).fill('aaaaaa').join(' '), underline = Array(8).fill('aa').join(' ');
    assert.deepEqual(cursor.rows, [blank, underline, underline, blank]);
  });

  test('a swipe scrolls a line for each cell height it moves; a touch screen has a row of keys', async () => {
    assert.equal(await page.isVisible('#keys'), false);  // not where there is a keyboard
    const context = await browser.newContext({hasTouch: true, isMobile: true, viewport: {width: 700, height: 600}});
    const touchPage = await context.newPage();
    await touchPage.goto('file://' + pages.fixture);
    await touchPage.evaluate(() => window.viewer.ready);
    const cells = await touchPage.evaluate(async () => {
      window.viewer.restart({keys: [], budget: 20000});
      await window.viewer.idle();
      const canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect(), line = box.height / 25;
      const touch = (y) => new Touch({identifier: 1, target: canvas, clientX: box.left + 100, clientY: box.top + y});
      const send = (type, y) => canvas.dispatchEvent(new TouchEvent(type, {touches: type === 'touchend' ? [] : [touch(y)],
        changedTouches: [touch(y)], bubbles: true, cancelable: true}));
      send('touchstart', 300);
      send('touchmove', 300 - 2.5 * line);  // up by two and a half lines: two lines on
      send('touchmove', 300 - 4.2 * line);
      send('touchend', 300 - 4.2 * line);
      await new Promise((resolve) => setTimeout(resolve, 50));
      await window.viewer.idle();
      return window.viewer.screen().cells;
    });
    assert.deepEqual(rowsOf(cells), rowsOf(nativeScreen(fixture, ['0:Down Down Down Down']).cells));
    // The key row of a touch screen: F1, then PgDn.
    await touchPage.tap('#keys button:text("F1")');
    await touchPage.tap('#keys button:text("PgDn")');
    await touchPage.evaluate(() => window.viewer.idle());
    const tapped = await touchPage.evaluate(() => window.viewer.screen().cells);
    await context.close();
    assert.deepEqual(rowsOf(tapped), rowsOf(nativeScreen(fixture, ['0:Down Down Down Down F1 PgDn']).cells));
  });

  test('the wheel scrolls three lines a notch', async () => {
    await open('fixture');
    await page.evaluate(async () => {
      window.viewer.restart({keys: [], budget: 20000});
      await window.viewer.idle();
    });
    await page.mouse.move(320, 200);
    await page.mouse.wheel(0, 200);
    await page.waitForFunction(() => window.viewer.screen().state === 'key');
    await page.evaluate(() => window.viewer.idle());
    const expected = nativeScreen(fixture, ['0:Down Down Down Down Down Down']);
    assert.deepEqual(rowsOf((await page.evaluate(() => window.viewer.screen())).cells), rowsOf(expected.cells));
  });

  test("the title is row 0's text, escaped in the file", async () => {
    await open('fixture');
    await page.evaluate(async () => {
      window.viewer.restart({keys: [], budget: 20000});
      await window.viewer.idle();
    });
    assert.equal(await page.title(), 'Directives and colours');
    const html = readFileSync(pages.fixture, 'latin1');
    assert.ok(html.includes('<title>Fixture &lt;&amp;&gt; &quot;quoted&quot;</title>'));
  });

  test('after Esc a key starts the viewer again', async () => {
    await open('tour');
    await page.evaluate(async () => {
      window.viewer.restart({keys: [[0x1B, 0x01, 0]], budget: 20000});
      await window.viewer.idle();
    });
    assert.equal(await page.isVisible('#note'), true);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.viewer.screen().state === 'key');
    assert.equal(await page.isVisible('#note'), false);
    const expected = nativeScreen(tour, []);
    assert.deepEqual(rowsOf((await page.evaluate(() => window.viewer.screen())).cells), rowsOf(expected.cells));
  });

  test('the real clock paces a timed scroll at about 18.2 ticks a second', async () => {
    await open('fixture');
    const moved = await page.evaluate(async () => {
      window.viewer.restart({keys: [], testClock: false});
      await window.viewer.idle();
      window.viewer.key(0x13, 0x1F);  // Ctrl+S: a line every 8 ticks, about 0.44 s
      await new Promise((resolve) => setTimeout(resolve, 1500));
      const row = window.viewer.screen().cells.slice(160, 2 * 160).filter((_, i) => i % 2 === 0);
      window.viewer.key(0x1B, 0x01);
      return String.fromCharCode(...row);
    });
    // The status row waits for the run's end. A line every 0.44 s makes 3 or 4 in 1.5 s; a loaded
    // machine's timers may give one more or less, a clock of the wrong pace far more or none.
    const line = Number(/^line (\d+):/.exec(moved)?.[1]);
    assert.ok(line >= 2 && line <= 6, `after 1.5 s row 1 shows "${moved.trim()}"`);
  });

  test('the keys given to --export web are pressed when the page opens; the screen is text too', async () => {
    await open('pressed');
    await page.evaluate(() => window.viewer.idle());
    const expected = nativeScreen(tour, ["0:F1 Down 'x'"]);
    assert.deepEqual(rowsOf((await page.evaluate(() => window.viewer.screen())).cells), rowsOf(expected.cells));
    const text = await page.textContent('#screen-text');
    assert.equal(text.split('\n').length, 26);
    assert.ok(text.split('\n')[24].startsWith('Esc=Quit,T=Write'));
  });

  test('the keys of --export web are pressed as the viewer asks: a wait directive takes the first', async () => {
    await open('waited');
    await page.evaluate(() => window.viewer.idle());
    const rows = rowsOf((await page.evaluate(() => window.viewer.screen())).cells);
    assert.match(rows[3], /^line three/);
    assert.equal(await page.evaluate(() => window.viewer.screen().state), 'ended');  // Esc, the second, quit
  });

  test('a page whose document is damaged says why and takes no keys', async () => {
    const damaged = join(work, 'damaged.html');
    const garbage = gzipSync(Buffer.from('MZ and then nothing a document needs')).toString('base64');
    writeFileSync(damaged, readFileSync(pages.tour, 'latin1').replace(
      /(<script id="viewer-document" type="application\/octet-stream">)[^<]*/, (_, open) => open + garbage), 'latin1');
    await page.goto('file://' + damaged);
    loaded = null;
    await page.evaluate(() => window.viewer.ready);
    assert.match(await page.textContent('#note'), /^the document: /);
    assert.equal(await page.isVisible('#note'), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.viewer.idle().then(() => 'idle')), 'idle');
  });

  test('the command lines: one clear line for a wrong key name, an unwritable file, --all without html', () => {
    const failing = (program, args) => {
      try {
        run(program, args);
      } catch (e) {
        return {status: e.status, message: e.stderr.toString()};
      }
      return {status: 0, message: ''};
    };
    assert.deepEqual(failing('viewer', ['--export', 'web', '--keys', 'PgDn Shove', fixture]),
      {status: 2, message: 'viewer: --keys: "Shove" names no key; the keys are Esc (Escape), Enter (Return), Space, Tab, ' +
        'Backspace, Up, Down, Left, Right, Home, End, PgUp (PageUp), PgDn (PageDown), Ins (Insert), Del (Delete), ' +
        "F1 to F10, Ctrl+A to Ctrl+Z, Alt+A to Alt+Z, any one character, and 'text' in quotes\n"});
    const denied = failing('viewer', ['--export', 'web', '-o', join(work, 'no', 'such', 'folder.html'), fixture]);
    assert.equal(denied.status, 1);
    assert.match(denied.message, /^viewer: .*folder\.html: cannot write: No such file or directory\n$/);
    assert.equal(failing('viewer', ['--export', 'png', '--all', fixture]).status, 2);
    assert.equal(failing('viewer-pack', ['--web', '--native', fixtureText]).status, 2);
    const packed = join(work, 'packed.html');
    run('viewer-pack', ['--web', '--title', 'Packed', '-o', packed, fixtureText]);
    assert.match(readFileSync(packed, 'utf8'), /<title>Packed<\/title>/);
  });

  test('blinking text is lit half the time and background the other half', async () => {
    await pageScreen('fixture', []);
    const {blinking, wrong} = await page.evaluate(() => {
      const grab = (blinkOn) => {
        window.viewer.freeze({blinkOn});
        return document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 400).data;
      };
      const on = grab(true), off = grab(false), {cells} = window.viewer.screen();
      window.viewer.freeze(null);
      let blinking = 0, wrong = 0;
      for (let r = 0; r < 25; ++r)
        for (let c = 0; c < 80; ++c) {
          const blinks = cells[(r * 80 + c) * 2 + 1] & 0x80;
          blinking += blinks ? 1 : 0;
          for (let y = 0; y < 16; ++y)
            for (let x = 0; x < 8; ++x) {
              const i = ((r * 16 + y) * 640 + c * 8 + x) * 4;
              // Off, a blinking cell is all blue (the fixture blinks on blue only); others do not change.
              const expected = blinks ? [0x00, 0x00, 0xAA] : [on[i], on[i + 1], on[i + 2]];
              if (off[i] !== expected[0] || off[i + 1] !== expected[1] || off[i + 2] !== expected[2]) ++wrong;
            }
        }
      return {blinking, wrong};
    });
    assert.ok(blinking > 0);
    assert.equal(wrong, 0);
  });

  test('the single file works in a browser that is offline, and asks for nothing but itself', async () => {
    const offline = await browser.newContext({offline: true});
    const alone = await offline.newPage();
    await alone.goto('file://' + pages.tour);
    await alone.evaluate(() => window.viewer.ready);
    await alone.evaluate(() => window.viewer.idle());
    assert.equal((await alone.evaluate(() => window.viewer.screen())).state, 'key');
    await offline.close();
    assert.ok(requests.length > 0);
    assert.deepEqual(requests.filter((u) => !u.startsWith('file://') && !u.startsWith('blob:') && !u.startsWith('data:')), []);
    const size = statSync(pages.tour).size;
    assert.ok(size < 120000, `tour.html is ${size} bytes`);
  });
});

// A page of its own in a fresh context: a window size, a pixel ratio, touch, emulated media.
async function openAlone(file, options = {}, init = null) {
  const context = await browser.newContext(options);
  if (init) await context.addInitScript(init);
  const alone = await context.newPage();
  alone.on('pageerror', (e) => console.error('page error:', e.message));
  await alone.goto('file://' + file);
  await alone.evaluate(() => window.viewer?.ready);
  return {context, alone};
}

// Every canvas write, counted by area from before the page's script runs.
const countWrites = () => {
  const count = (window.canvasArea = {area: 0});
  const proto = CanvasRenderingContext2D.prototype, put = proto.putImageData, fill = proto.fillRect;
  proto.putImageData = function (image, x, y, ...dirty) {
    count.area += dirty.length === 4 ? dirty[2] * dirty[3] : image.width * image.height;
    return put.call(this, image, x, y, ...dirty);
  };
  proto.fillRect = function (x, y, w, h) {
    count.area += w * h;
    return fill.call(this, x, y, w, h);
  };
};
const screenArea = 640 * 400;

describe('the page as a citizen of the browser', () => {
  test('the whole screen and the key row stay in view, in whole device pixels where they fit', async () => {
    const phone = {hasTouch: true, isMobile: true};
    const cases = [
      // [what, context options, what happened first, the canvas's CSS width if fixed]
      ['a phone in landscape', {viewport: {width: 667, height: 375}, ...phone}, null, null],
      ['a phone in landscape, a prompt open', {viewport: {width: 667, height: 375}, ...phone}, 'Find', null],
      ['a wider phone in landscape', {viewport: {width: 812, height: 375}, ...phone}, null, null],
      ['a phone upright', {viewport: {width: 375, height: 667}, ...phone}, null, null],
      ['a laptop after Esc', {viewport: {width: 1280, height: 800}}, 'Esc', 1280],
      ['a Windows laptop at 125%', {viewport: {width: 1536, height: 730}, deviceScaleFactor: 1.25}, null, 1024],
      ['a high-density screen', {viewport: {width: 1440, height: 790}, deviceScaleFactor: 2}, null, 960],
      ['a small window', {viewport: {width: 500, height: 300}}, null, 480],
    ];
    for (const [what, options, first, width] of cases) {
      const {context, alone} = await openAlone(pages.tour, options);
      if (first === 'Esc') {
        await alone.evaluate(() => window.viewer.key(0x1B, 0x01));
        await alone.waitForFunction(() => window.viewer.screen().state === 'ended');
      }
      if (first === 'Find') {
        await alone.getByRole('button', {name: 'Find', exact: true}).tap();
        await alone.waitForFunction(() => !document.getElementById('field').hidden);
      }
      const layout = await alone.evaluate(() => {
        const box = (e) => e.getBoundingClientRect().toJSON();
        return {canvas: box(document.getElementById('screen')), ratio: devicePixelRatio,
          view: {width: document.documentElement.clientWidth, height: document.documentElement.clientHeight},
          shown: [...document.querySelectorAll('#keys button, #field, #note')].filter((e) => e.getClientRects().length)
            .map((e) => ({name: e.textContent, ...box(e)}))};
      });
      await context.close();
      const inside = (b) => b.top >= 0 && b.left >= 0 && b.bottom <= layout.view.height + 0.01 && b.right <= layout.view.width + 0.01;
      assert.ok(inside(layout.canvas), `${what}: the canvas at ${JSON.stringify(layout.canvas)}`);
      for (const b of layout.shown) assert.ok(inside(b), `${what}: ${b.name} at ${JSON.stringify(b)}`);
      assert.equal(layout.shown.length, (options.hasTouch ? 29 : 0) + (first ? 1 : 0), `${what}: what is shown`);
      if (width) assert.equal(layout.canvas.width, width, what);
      const devicePixels = layout.canvas.width * layout.ratio;
      if (devicePixels >= 640) assert.equal(devicePixels % 640, 0, `${what}: ${devicePixels} device pixels wide`);
    }
  });

  test('the screen fits again when the pixel ratio changes', async () => {
    const {context, alone} = await openAlone(pages.tour, {viewport: {width: 1440, height: 790}}, () => {
      const match = window.matchMedia;
      window.mediaLists = [];
      window.matchMedia = (query) => {
        const list = match.call(window, query);
        window.mediaLists.push(list);
        return list;
      };
    });
    assert.equal(await alone.evaluate(() => document.getElementById('screen').getBoundingClientRect().width), 640);
    const session = await context.newCDPSession(alone);
    await session.send('Emulation.setDeviceMetricsOverride', {width: 1440, height: 790, deviceScaleFactor: 2, mobile: false});
    await alone.waitForFunction(() => devicePixelRatio === 2);
    // The headless shell changes the ratio without telling the media queries that now fail, as a browser moved
    // to another screen does: the test tells them.
    await alone.evaluate(() => {
      for (const list of window.mediaLists) if (/dppx/.test(list.media) && !list.matches) list.dispatchEvent(new Event('change'));
    });
    assert.equal(await alone.evaluate(() => document.getElementById('screen').getBoundingClientRect().width), 960);
    await context.close();
  });

  test('the keys the viewer does not act on stay the browser\'s; Ctrl+C copies the screen as text', async () => {
    await open('tour');
    const screenAfter = async (presses) => {
      await page.evaluate(async () => {
        window.viewer.restart({keys: [], budget: 20000});
        await window.viewer.idle();
        window.cancelled = [];
        getSelection().removeAllRanges();  // Ctrl+A selected the page; Ctrl+C would copy that
        window.onkeydown = (e) => /^(Shift|Control|Alt)$/.test(e.key) || window.cancelled.push(e.defaultPrevented);  // after the page's
      });
      for (const k of presses) await page.keyboard.press(k);
      await page.evaluate(() => window.viewer.idle());
      return page.evaluate(() => ({cells: window.viewer.screen().cells, cancelled: window.cancelled}));
    };
    // (F6 is the key of anchor 6, and stays the viewer's.)
    const browserKeys = ['Tab', 'Shift+Tab', 'Shift+F10', 'Control+l', 'Alt+d', 'Alt+ArrowLeft', 'Alt+ArrowRight',
      'Control+r', 'Control+p', 'Control+d', 'Control+a', 'Control+f', 'Control+ArrowDown', 'Control+PageDown'];
    const passed = await screenAfter(browserKeys);
    assert.deepEqual(passed.cancelled, browserKeys.map(() => false));
    assert.deepEqual(rowsOf(passed.cells), rowsOf(nativeScreen(tour, []).cells));
    const viewerKeys = ['ArrowDown', 'F1', 'F6', 'PageDown', 'Escape', 'Space', 'Control+s', 'Alt+u', 'End', 'q'];
    assert.deepEqual((await screenAfter(viewerKeys)).cancelled, viewerKeys.map(() => true));

    // After a search, Ctrl+C finds nothing again: it copies what the screen shows.
    await page.evaluate(() => {  // what the page puts on the clipboard
      const set = DataTransfer.prototype.setData;
      DataTransfer.prototype.setData = function (type, data) {
        window.copied = [type, data];
        return set.call(this, type, data);
      };
    });
    const copied = await screenAfter(['f', 'a', 'n', 'c', 'h', 'o', 'r', 'Enter', 'Control+c']);
    assert.deepEqual(rowsOf(copied.cells), rowsOf(nativeScreen(tour, ["0:F 'anchor' Enter"]).cells));
    const [type, text] = await page.evaluate(() => window.copied);
    assert.equal(type, 'text/plain');
    assert.equal(text, await page.textContent('#screen-text'));
    assert.ok(text.split('\n')[24].startsWith('Esc=Quit'), text);
  });

  test('a touch screen reaches every command, named, and types a prompt\'s text in a real field', async () => {
    const {context, alone} = await openAlone(pages.tour, {viewport: {width: 812, height: 375}, hasTouch: true, isMobile: true});
    assert.equal(await alone.getAttribute('#keys', 'aria-hidden'), null);
    for (const name of ['Esc', 'Up', 'Down', 'PgUp', 'PgDn', 'Home', 'End', 'Left', 'Right', /^Cont/, /^Line/, /^Write/,
      /^Scroll: /, /^Scroll up/, /^Ins/, /^Del/, /^Space/, 'Enter', 'F1', 'F10'])
      assert.equal(await alone.getByRole('button', {name, exact: typeof name === 'string'}).count(), 1, String(name));
    assert.equal(await alone.isVisible('#field'), false);
    await alone.getByRole('button', {name: 'Find', exact: true}).tap();
    await alone.waitForFunction(() => window.viewer.screen().state === 'key');
    assert.equal(await alone.isVisible('#field'), true);
    assert.equal(await alone.evaluate(() => document.activeElement.id), 'field');
    await alone.keyboard.type('anc');  // as an on-screen keyboard types: into the field
    await alone.evaluate(() => {  // as a paste does, and a keyboard that composes a word before it gives it
      const field = document.getElementById('field');
      field.value = 'h';
      field.dispatchEvent(new InputEvent('input', {inputType: 'insertFromPaste', data: 'h'}));
      for (const word of ['o', 'or']) {
        field.value = word;
        field.dispatchEvent(new InputEvent('input', {inputType: 'insertCompositionText', data: word, isComposing: true}));
      }
      field.dispatchEvent(new CompositionEvent('compositionend', {data: 'or'}));
    });
    await alone.getByRole('button', {name: 'Enter', exact: true}).tap();
    await alone.evaluate(() => window.viewer.idle());
    assert.equal(await alone.isVisible('#field'), false);
    await alone.getByRole('button', {name: /^Cont/}).tap();
    await alone.getByRole('button', {name: 'Down', exact: true}).tap();
    await alone.evaluate(() => window.viewer.idle());
    const cells = await alone.evaluate(() => window.viewer.screen().cells);
    assert.deepEqual(rowsOf(cells), rowsOf(nativeScreen(tour, ["0:F 'anchor' Enter C Down"]).cells));
    await context.close();
  });

  test('text pasted while a prompt is open goes into it, and nowhere else', async () => {
    await open('fixture');
    const paste = (text) => page.evaluate((t) => {
      const data = new DataTransfer();
      data.setData('text/plain', t);
      document.body.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
    }, text);
    await page.evaluate(async () => {
      window.viewer.restart({keys: [], budget: 20000});
      await window.viewer.idle();
    });
    await paste('F');  // no prompt: no Find
    await page.keyboard.press('n');
    await paste('4\n2');
    await page.keyboard.press('Enter');
    await page.evaluate(() => window.viewer.idle());
    const cells = await page.evaluate(() => window.viewer.screen().cells);
    assert.deepEqual(rowsOf(cells), rowsOf(nativeScreen(fixture, ["0:N '42' Enter"]).cells));
  });

  test('waiting for a key draws the cursor\'s cell only; a slow timed scroll the rows that move; a hidden tab nothing', async () => {
    const {context, alone} = await openAlone(pages.tour, {}, countWrites);
    const drawnOver = (ms, before = () => {}) => alone.evaluate(async ([wait, setup]) => {
      await window.viewer.idle();
      new Function(setup)();
      await new Promise((resolve) => setTimeout(resolve, 200));
      const start = window.canvasArea.area;
      await new Promise((resolve) => setTimeout(resolve, wait));
      return window.canvasArea.area - start;
    }, [ms, `(${before})()`]);
    const waiting = await drawnOver(2000);
    assert.ok(waiting > 0 && waiting / 2 < 0.01 * screenArea, `${waiting} pixels in 2 s waiting for a key`);
    await alone.evaluate(() => window.viewer.restart({testClock: false}));
    const slowest = await drawnOver(3000, () => {  // Ctrl+S, then Del five times: a line every 256 ticks, 14 s
      window.viewer.key(0x13, 0x1F);
      for (let i = 0; i < 5; ++i) window.viewer.key(0, 0x53);
    });
    assert.ok(slowest / 3 < 0.5 * screenArea, `${slowest} pixels in 3 s of the slowest timed scroll`);
    await alone.evaluate(() => window.viewer.key(0x1B, 0x01));
    await alone.evaluate(() => window.viewer.restart({testClock: false}));
    const hidden = await drawnOver(1000, () => {
      Object.defineProperty(document, 'hidden', {value: true, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    assert.equal(hidden, 0);
    await context.close();
  });

  test('a reader who asks for less motion sees blinking text lit and a steady cursor', async () => {
    const {context, alone} = await openAlone(pages.fixture, {reducedMotion: 'reduce'}, countWrites);
    const {drawn, lit} = await alone.evaluate(async () => {
      window.viewer.restart({keys: [], testClock: false});
      await window.viewer.idle();
      await new Promise((resolve) => setTimeout(resolve, 100));
      const start = window.canvasArea.area;
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const drawn = window.canvasArea.area - start;
      const now = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 400).data;
      window.viewer.freeze({blinkOn: true, cursor: true});
      const wanted = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 400).data;
      return {drawn, lit: now.every((v, i) => v === wanted[i])};
    });
    await context.close();
    assert.equal(drawn, 0);
    assert.equal(lit, true);
  });

  test('without WebAssembly the page says what the browser lacks', async () => {
    const {context, alone} = await openAlone(pages.tour, {}, () => delete globalThis.WebAssembly);
    assert.match(await alone.textContent('#note'), /^This browser cannot run the viewer: it has no WebAssembly/);
    await context.close();
  });

  test('a screen reader hears the new top line after a page; the canvas and the tab name the same title', async () => {
    await open('tour');
    await page.evaluate(async () => {
      window.viewer.restart({keys: [], budget: 20000});
      await window.viewer.idle();
    });
    await page.keyboard.press('PageDown');
    await page.evaluate(() => window.viewer.idle());
    const heard = await page.evaluate(() => ({live: document.getElementById('announce').getAttribute('aria-live'),
      text: document.getElementById('announce').textContent, label: document.getElementById('screen').getAttribute('aria-label'),
      title: document.title}));
    const top = rowsOf(nativeScreen(tour, ['0:PgDn']).cells)[1].slice(0, 80).trim();
    assert.deepEqual([heard.live, heard.text], ['polite', top]);
    assert.ok(heard.label.startsWith(heard.title + ': '), `${heard.label} / ${heard.title}`);
  });

  test('the archive page: links named by their lines, ids on the lines, a phone\'s width, box lines that join, no blinking for less motion', async () => {
    const {context, alone} = await openAlone(archives.fixture, {viewport: {width: 375, height: 667}, isMobile: true,
      reducedMotion: 'reduce'});
    const found = await alone.evaluate(() => ({
      width: document.documentElement.clientWidth,
      links: [...document.querySelectorAll('nav a')].map((a) => [a.textContent, document.querySelector(a.getAttribute('href'))?.textContent]),
      emptyTargets: document.querySelectorAll('main a').length,
      lineHeight: parseFloat(getComputedStyle(document.querySelector('main pre')).lineHeight),
      fontSize: parseFloat(getComputedStyle(document.querySelector('main pre')).fontSize),
      blinking: getComputedStyle(document.querySelector('.b')).animationName,
    }));
    await context.close();
    assert.equal(found.width, 375);
    assert.deepEqual(found.links, [['F1: Anchor one is here green text', 'Anchor one is here green text'],
      ['F2: Anchor two waited for a key', 'Anchor two waited for a key'],
      ['F3: Locked: only F-keys and Esc now', 'Locked: only F-keys and Esc now']]);
    assert.equal(found.emptyTargets, 0);
    assert.ok(found.lineHeight <= found.fontSize, `line height ${found.lineHeight} for ${found.fontSize} px glyphs`);
    assert.equal(found.blinking, 'none');
  });

  test('both pages hold a Content-Security-Policy that allows what they need and no injected script', async () => {
    const violations = () => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.violatedDirective));
    };
    for (const file of [pages.fixture, archives.fixture]) {
      const html = readFileSync(file, 'latin1');
      assert.match(html, /<meta http-equiv="Content-Security-Policy" content="default-src 'none'; [^"]*">/);
      const {context, alone} = await openAlone(file, {}, violations);
      if (file === pages.fixture) {  // the viewer runs, writes and prints under the policy
        await alone.evaluate(async () => {
          window.viewer.restart({keys: [[0x74, 0x14, 0], ...[...'a.txt\r'].map((c) => [c.charCodeAt(0), 0, 0])], testClock: false});
          await window.viewer.idle();
        });
        assert.equal((await alone.evaluate(() => window.viewer.screen())).state, 'key');
      }
      assert.deepEqual(await alone.evaluate(() => window.violations), []);
      await context.close();
      const injected = join(work, 'injected.html');
      writeFileSync(injected, html.replace('</body>', '<script>window.injected = 1</script><div style="color:red"></div></body>'), 'latin1');
      const {context: other, alone: hostile} = await openAlone(injected, {}, violations);
      assert.equal(await hostile.evaluate(() => window.injected), undefined);
      assert.ok((await hostile.evaluate(() => window.violations)).includes('script-src-elem'));
      await other.close();
    }
  });
});
