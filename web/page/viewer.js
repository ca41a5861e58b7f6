// The page's side of the web viewer: the WASI shim, the asyncify driver, the canvas, the keys and the clock.
'use strict';
(() => {
  const Columns = 80, Rows = 25, CellWidth = 8, CellHeight = 16;
  const TicksPerMs = 1193182 / 65536 / 1000;  // the PC timer: about 18.2 ticks a second
  const TicksPerDay = 0x1800B0;
  const AsyncDataSize = 16384;
  const Palette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];
  const pixelOf = Palette.map((c) => (0xFF000000 | (c & 0xFF) << 16 | (c & 0xFF00) | c >> 16) >>> 0);  // RGBA bytes

  const canvas = document.getElementById('screen');
  const note = document.getElementById('note');
  const screenText = document.getElementById('screen-text');
  const announcer = document.getElementById('announce');
  const keyRow = document.getElementById('keys');
  const field = document.getElementById('field');
  const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');
  const screenLabel = ': the document on an 80 by 25 PC text screen';
  const context = canvas.getContext('2d', {alpha: false});
  const picture = context.createImageData(Columns * CellWidth, Rows * CellHeight);
  const pixels = new Uint32Array(picture.data.buffer);
  const pageTitle = document.title;

  let ex = null;            // the module's exports
  let asyncData = 0;        // asyncify's buffer for the suspended call stack
  let stackTop = 0;         // the C stack pointer before a run, put back when a run is abandoned
  let generation = 0;       // a restart leaves the suspended run behind
  let pending = null;       // what the suspended wait waits for
  let keyWaiter = null;     // resolves the wait for a key
  let state = 'loading';    // running, key (waiting for one), stalled (test clock spent), ended, failed
  let idleWaiters = [];
  let shown = new Uint8Array(Columns * Rows * 2);  // the cells as the viewer last left them
  const drawn = new Uint8Array(Columns * Rows * 2);  // the cells as the canvas holds them
  const drawnLit = new Uint8Array(Columns * Rows).fill(2);  // and whether each is lit (2: not drawn yet)
  let cursorAt = -1;        // the cell whose underline the canvas shows
  let font = null;
  let blinkOn = true, cursorOn = true, frames = 0, blinkTimer = 0;
  let freeze = null;        // for tests: a fixed phase of blinking text and cursor
  let announced = null;     // the top line last announced to screen readers

  // The clock: real time since midnight, or a test clock that a wait advances at once.
  const clock = {
    test: false, now: 0, budget: Infinity,
    ticks() {
      return this.test ? this.now % TicksPerDay : Math.floor(this.exact()) % TicksPerDay;
    },
    exact() {  // the real clock's ticks, with the fraction of the one under way
      const d = new Date();
      return (d.getTime() - new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime()) * TicksPerMs;
    },
  };

  const test = {downloads: [], prints: [], bells: 0};

  const memory = () => new Uint8Array(ex.memory.buffer);
  const text = (length) => new TextDecoder().decode(memory().subarray(ex.viewer_text(), ex.viewer_text() + length));

  function setState(s) {
    state = s;
    setBlinking();
    if (s === 'ended' || s === 'failed') showField(false);
    if (s === 'running' || s === 'loading') return;
    const waiters = idleWaiters;
    idleWaiters = [];
    for (const w of waiters) w();
  }

  // ---- Drawing: only the cells that changed, the cursor's cell on a blink ----

  const lit = () => (freeze ? freeze.blinkOn : blinkOn || reducedMotion.matches);
  const cursorLit = () => (freeze ? Boolean(freeze.cursor) : cursorOn || reducedMotion.matches);

  function put(x, y, width, height) {
    context.putImageData(picture, 0, 0, x, y, width, height);
    const row = Math.floor(cursorAt / Columns), column = cursorAt % Columns;  // the underline is gone where it wrote
    if (cursorAt >= 0 && row * CellHeight >= y && row * CellHeight < y + height && column * CellWidth >= x &&
        column * CellWidth < x + width) cursorAt = -1;
  }

  function paintCell(i, character, attribute, on) {
    const fg = pixelOf[attribute & 0x0F], bg = pixelOf[attribute >> 4 & 7];
    const row = Math.floor(i / Columns), column = i % Columns;
    for (let y = 0; y < CellHeight; ++y) {
      const bits = on ? font[character * CellHeight + y] : 0;
      let p = (row * CellHeight + y) * Columns * CellWidth + column * CellWidth;
      for (let x = 0; x < CellWidth; ++x) pixels[p++] = bits & (0x80 >> x) ? fg : bg;
    }
  }

  // Writes to the canvas the cells that differ from what it holds, a span a row, then the cursor.
  function paint() {
    const phase = lit() ? 1 : 0;
    for (let r = 0; r < Rows; ++r) {
      let first = -1, last = -1;
      for (let c = 0; c < Columns; ++c) {
        const i = r * Columns + c, character = shown[2 * i], attribute = shown[2 * i + 1];
        const on = attribute & 0x80 ? phase : 1;
        if (drawn[2 * i] === character && drawn[2 * i + 1] === attribute && drawnLit[i] === on) continue;
        paintCell(i, character, attribute, on);
        drawn[2 * i] = character;
        drawn[2 * i + 1] = attribute;
        drawnLit[i] = on;
        if (first < 0) first = c;
        last = c;
      }
      if (first >= 0) put(first * CellWidth, r * CellHeight, (last - first + 1) * CellWidth, CellHeight);
    }
    const cursor = ex.viewer_cursor(), row = cursor >> 8, column = cursor & 0xFF;
    const wanted = cursorLit() && row < Rows && column < Columns ? row * Columns + column : -1;
    if (wanted === cursorAt) return;
    if (cursorAt >= 0) put(cursorAt % Columns * CellWidth, Math.floor(cursorAt / Columns) * CellHeight, CellWidth, CellHeight);
    if (wanted < 0) return;
    // The PC's underline on scan lines 13 and 14, in the cell's colour.
    context.fillStyle = '#' + Palette[shown[2 * wanted + 1] & 0x0F].toString(16).padStart(6, '0');
    context.fillRect(column * CellWidth, row * CellHeight + 13, CellWidth, 2);
    cursorAt = wanted;
  }

  // The screen as the viewer left it when it began to wait.
  function show() {
    const dirty = ex.viewer_take_dirty();
    if (dirty) {
      shown = memory().slice(ex.viewer_cells(), ex.viewer_cells() + Columns * Rows * 2);
      const title = text(ex.viewer_title()) || pageTitle;
      document.title = title;
      canvas.setAttribute('aria-label', title + screenLabel);
      screenText.textContent = text(ex.viewer_screen_text());
    }
    paint();
  }

  // A screen reader hears the top line of the text when a key has brought a new one.
  function announce() {
    const top = (screenText.textContent.split('\n')[1] || '').trim();
    if (top === announced) return;
    announced = top;
    announcer.textContent = top;
  }

  // The VGA blinks characters every 16 frames at 70 Hz and the cursor every 8; not in a hidden
  // tab, nor for a reader who asks for less motion.
  function setBlinking() {
    const wanted = ex && !freeze && state !== 'loading' && state !== 'failed' && !document.hidden && !reducedMotion.matches;
    if (wanted && !blinkTimer) {
      blinkTimer = setInterval(() => {
        cursorOn = !cursorOn;
        if (++frames % 2 === 0) blinkOn = !blinkOn;
        paint();
      }, 8000 / 70);
    } else if (!wanted && blinkTimer) {
      clearInterval(blinkTimer);
      blinkTimer = 0;
      cursorOn = blinkOn = true;
      if (!document.hidden && !freeze) paint();
    }
  }
  document.addEventListener('visibilitychange', setBlinking);
  reducedMotion.addEventListener('change', setBlinking);

  // ---- The waits, the only imports that suspend ----

  const rewinding = () => ex.asyncify_get_state() === 2;

  function suspend(promise) {
    const header = new Uint32Array(ex.memory.buffer, asyncData, 2);
    header[0] = asyncData + 8;
    header[1] = asyncData + AsyncDataSize;
    pending = promise;
    ex.asyncify_start_unwind(asyncData);
  }

  function waitKey(arrivalTick) {
    if (rewinding()) return ex.asyncify_stop_rewind();
    show();
    if (arrivalTick >= 0) {  // a key is queued for a later tick
      if (clock.test) return void (clock.now = Math.max(clock.now, arrivalTick));
      return suspend(new Promise((resolve) => setTimeout(resolve, 20)));
    }
    setState('key');
    announce();
    showField(promptOpen());
    suspend(new Promise((resolve) => (keyWaiter = resolve)));
  }

  function waitTick(tick) {
    if (rewinding()) return ex.asyncify_stop_rewind();
    show();
    if (clock.test) {
      if (tick <= clock.budget) return void (clock.now = Math.max(clock.now, tick));
      setState('stalled');
      return suspend(new Promise(() => {}));
    }
    // Wakes once that tick has begun: a timer rounds down, which would wake it twice a tick.
    const ms = Math.max(1, Math.ceil(((tick >>> 0) - clock.exact()) / TicksPerMs));
    suspend(new Promise((resolve) => setTimeout(resolve, Math.min(ms, 1000))));
  }

  async function run() {
    const mine = ++generation;
    setState('running');
    ex.viewer_run();
    while (ex.asyncify_get_state() === 1) {
      ex.asyncify_stop_unwind();
      await pending;
      if (mine !== generation) return;
      setState('running');
      ex.asyncify_start_rewind(asyncData);
      ex.viewer_run();
    }
    if (mine !== generation) return;
    show();
    setState('ended');
    note.hidden = false;
  }

  // Whether a prompt waits for its text: the cursor stands in an entry field's cells (grey, as
  // the field editor draws them), not parked in the status row's last cell.
  function promptOpen() {
    const cursor = ex.viewer_cursor(), row = cursor >> 8, column = cursor & 0xFF;
    if (state !== 'key' || row >= Rows || column >= Columns || (row === Rows - 1 && column === Columns - 1)) return false;
    const fieldCell = (c) => c >= 0 && (shown[(row * Columns + c) * 2 + 1] & 0xFE) === 0x70;
    return fieldCell(column) || fieldCell(column - 1);
  }

  // A fresh viewer on the document, with the keys given queued first.
  function start(keys = []) {
    ++generation;
    keyWaiter = null;
    ex.__stack_pointer.value = stackTop;  // a run abandoned in a wait leaves its frames behind
    if (ex.asyncify_get_state() === 1) ex.asyncify_stop_unwind();  // and one that stopped, its state
    if (ex.asyncify_get_state() === 2) ex.asyncify_stop_rewind();
    note.hidden = true;
    ex.viewer_start();
    for (const [character, scan, tick = 0] of keys) ex.viewer_key(character, scan, tick);
    run().catch((e) => fail('The viewer stopped: ' + e));
  }

  function deliver(character, scan, tick = 0) {
    if (state === 'loading' || state === 'failed') return;
    if (state === 'ended') return start();  // a key after the end starts the viewer again
    ex.viewer_key(character, scan, tick);
    if (keyWaiter) {
      const resolve = keyWaiter;
      keyWaiter = null;
      resolve();
    }
  }

  // ---- Files and the printer ----

  function download(namePtr, nameLength, bytesPtr, length) {
    const m = memory();
    const name = new TextDecoder().decode(m.subarray(namePtr, namePtr + nameLength));
    const bytes = m.slice(bytesPtr, bytesPtr + length);
    test.downloads.push({name, bytes: Array.from(bytes)});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function print(ptr, length) {
    const body = new TextDecoder().decode(memory().subarray(ptr, ptr + length));
    test.prints.push(body);
    if (clock.test) return;
    const frame = document.createElement('iframe');
    frame.style.display = 'none';
    document.body.appendChild(frame);
    const pre = frame.contentDocument.createElement('pre');
    pre.textContent = body;
    frame.contentDocument.body.appendChild(pre);
    setTimeout(() => {
      frame.contentWindow.print();
      setTimeout(() => frame.remove(), 1000);
    }, 0);
  }

  function bell() {
    ++test.bells;
    canvas.classList.add('bell');
    setTimeout(() => canvas.classList.remove('bell'), 150);
  }

  // ---- WASI: the little a reactor's start-up and libc ask of it ----

  const EBADF = 8, ENOSYS = 52;
  const wasi = {
    fd_prestat_get: () => EBADF,  // no preopened folders: _initialize traps on anything else
    fd_prestat_dir_name: () => EBADF,
    environ_sizes_get(count, size) {
      const v = new Uint32Array(ex.memory.buffer);
      v[count >> 2] = 0;
      v[size >> 2] = 0;
      return 0;
    },
    environ_get: () => 0,
    args_sizes_get(count, size) { return wasi.environ_sizes_get(count, size); },
    args_get: () => 0,
    fd_write(fd, iovs, count, written) {
      const v = new Uint32Array(ex.memory.buffer);
      let n = 0, out = '';
      for (let i = 0; i < count; ++i) {
        const base = v[(iovs >> 2) + i * 2], length = v[(iovs >> 2) + i * 2 + 1];
        out += new TextDecoder().decode(memory().subarray(base, base + length));
        n += length;
      }
      v[written >> 2] = n;
      if (out) console.log(out);
      return 0;
    },
    proc_exit(code) { throw new Error('the viewer exited with ' + code); },
  };
  const wasiImports = new Proxy(wasi, {get: (t, name) => t[name] || (() => ENOSYS)});

  // ---- Keys: the browser's, as the PC keyboard BIOS gives them ----

  const asciiScan = new Uint8Array(128);
  [['1234567890-=', 0x02], ['!@#$%^&*()_+', 0x02], ['qwertyuiop[]', 0x10], ['QWERTYUIOP{}', 0x10],
   ['asdfghjkl;\'`', 0x1E], ['ASDFGHJKL:"~', 0x1E], ['zxcvbnm,./', 0x2C], ['ZXCVBNM<>?', 0x2C]]
      .forEach(([keys, first]) => [...keys].forEach((k, i) => (asciiScan[k.charCodeAt(0)] = first + i)));
  asciiScan[0x5C] = asciiScan[0x7C] = 0x2B;
  asciiScan[0x20] = 0x39;
  // The named keys: plain, Ctrl, Alt scan codes.
  const named = {
    ArrowUp: [0x48, 0x8D, 0x98], ArrowDown: [0x50, 0x91, 0xA0], ArrowRight: [0x4D, 0x74, 0x9D],
    ArrowLeft: [0x4B, 0x73, 0x9B], Home: [0x47, 0x77, 0x97], End: [0x4F, 0x75, 0x9F], PageUp: [0x49, 0x84, 0x99],
    PageDown: [0x51, 0x76, 0xA1], Insert: [0x52, 0x92, 0xA2], Delete: [0x53, 0x93, 0xA3], Clear: [0x4C, 0x8F, 0x4C],
  };

  // The keypad with NumLock on: its digits carry the scan codes of the keys they share.
  const keypad = {Numpad0: 0x52, Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad4: 0x4B, Numpad5: 0x4C,
                  Numpad6: 0x4D, Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, NumpadDecimal: 0x53,
                  NumpadMultiply: 0x37, NumpadAdd: 0x4E, NumpadSubtract: 0x4A, NumpadDivide: 0x35};

  function pcKey(e) {
    if (e.metaKey || e.isComposing) return null;
    const k = e.key;
    if (keypad[e.code] && [...k].length === 1) return [k.charCodeAt(0), keypad[e.code]];
    if (named[k]) return [0, named[k][e.altKey ? 2 : e.ctrlKey ? 1 : 0]];
    const f = /^F([1-9]|10)$/.exec(k);
    if (f) return [0, (e.altKey ? 0x68 : e.ctrlKey ? 0x5E : e.shiftKey ? 0x54 : 0x3B) + Number(f[1]) - 1];
    switch (k) {
      case 'Escape': return [0x1B, 0x01];
      case 'Enter': return [0x0D, 0x1C];
      case 'Backspace': return [0x08, 0x0E];
      case 'Tab': return e.shiftKey ? [0, 0x0F] : [0x09, 0x0F];
      default: break;
    }
    if ([...k].length !== 1) return null;
    // AltGr (which browsers on some systems report as Ctrl+Alt too) types a character, like Shift.
    const typed = e.getModifierState && e.getModifierState('AltGraph');
    const letter = !typed && /^Key([A-Z])$/.exec(e.code);
    if (e.altKey && letter) return [0, asciiScan[letter[1].toLowerCase().charCodeAt(0)]];
    if (e.ctrlKey && letter) return [letter[1].charCodeAt(0) - 0x40, asciiScan[letter[1].toLowerCase().charCodeAt(0)]];
    if ((e.ctrlKey || e.altKey) && !typed) return null;
    return characterKey(k.codePointAt(0));
  }

  // A typed character as the keyboard BIOS gives it: ASCII with its scan code, others as their code page 437 byte.
  function characterKey(code) {
    if (code < 0x80) return [code, asciiScan[code]];
    const byte = ex.viewer_byte_for(code);
    return byte >= 0 ? [byte, 0] : null;
  }

  // The keys the viewer acts on: its key table, the prompts' field editor and a timed run take
  // the plain keys and characters, and of the Ctrl and Alt keys only Ctrl+S, Alt+S and Alt+U.
  // The rest stay the browser's: Tab leaves the page, Ctrl+C copies, Alt+Left goes back,
  // Shift+F10 opens the menu.
  function acted(e) {
    if (e.key === 'Tab') return false;
    if (!(e.getModifierState && e.getModifierState('AltGraph')) && (e.ctrlKey || e.altKey))
      return e.ctrlKey !== e.altKey && (e.code === 'KeyS' || (e.altKey && e.code === 'KeyU'));
    return !(e.shiftKey && /^F\d/.test(e.key));
  }

  window.addEventListener('keydown', (e) => {
    if (e.target === field && [...e.key].length === 1 && !e.ctrlKey) return;  // the field's input event types it
    const key = pcKey(e);
    if (!key || !acted(e)) return;
    e.preventDefault();
    deliver(key[0], key[1]);
  });

  // Characters typed or pasted into a prompt, through the on-screen keyboard's field or not.
  function type(text) {
    for (const ch of text) {
      const key = ch >= ' ' && characterKey(ch.codePointAt(0));
      if (key) deliver(key[0], key[1]);
    }
  }
  // A phone's keyboard may compose a word first: it is typed when the composition ends.
  const typeField = () => {
    type(field.value);
    field.value = '';
  };
  field.addEventListener('input', (e) => e.isComposing || typeField());
  field.addEventListener('compositionend', typeField);
  field.addEventListener('beforeinput', (e) => {
    if (e.inputType !== 'deleteContentBackward' || field.value) return;
    e.preventDefault();
    deliver(0x08, 0x0E);
  });
  document.addEventListener('paste', (e) => {
    if (e.target === field || !ex || !promptOpen()) return;
    e.preventDefault();
    type(e.clipboardData.getData('text/plain'));
  });
  // Ctrl+C copies the screen's text, unless the reader has selected something of the page's.
  document.addEventListener('copy', (e) => {
    const selection = getSelection();
    if (!ex || (selection && !selection.isCollapsed)) return;
    e.preventDefault();
    e.clipboardData.setData('text/plain', screenText.textContent);
  });

  // The text field of a touch screen, there while a prompt is open, so that its keyboard shows.
  function showField(open) {
    if (open === !field.hidden) return;
    field.hidden = !open;
    if (open && keyRow.offsetParent) field.focus();
    else if (!open && document.activeElement === field) field.blur();
    fit();
  }

  // The wheel and a swipe scroll as Up and Down do: three lines a notch, a line a cell's height.
  let wheelLines = 0;
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (state === 'ended') return;  // only a key or a tap on the note starts the viewer again
    wheelLines += e.deltaMode === 1 ? e.deltaY : e.deltaMode === 2 ? e.deltaY * 23 : e.deltaY * 3 / 100;
    for (; wheelLines >= 1; --wheelLines) deliver(0, 0x50);
    for (; wheelLines <= -1; ++wheelLines) deliver(0, 0x48);
  }, {passive: false});
  let touchY = null;
  canvas.addEventListener('touchstart', (e) => (touchY = e.touches[0].clientY), {passive: true});
  canvas.addEventListener('touchmove', (e) => {
    if (touchY === null) return;
    e.preventDefault();
    if (state === 'ended') return;
    const line = canvas.clientHeight / Rows;
    for (; e.touches[0].clientY - touchY >= line; touchY += line) deliver(0, 0x48);
    for (; touchY - e.touches[0].clientY >= line; touchY -= line) deliver(0, 0x50);
  }, {passive: false});
  canvas.addEventListener('touchend', () => (touchY = null));
  note.addEventListener('click', () => state === 'ended' && start());
  // Touch screens have no F-keys or PgDn: a row of the viewer's keys under the screen, shown only
  // there. A key that opens a prompt opens the text field at once, within the tap, as a phone
  // shows its keyboard only then; the buttons leave the focus in that field.
  for (const button of keyRow.querySelectorAll('button')) {
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', () => {
      const [character, scan] = button.dataset.key.split(',').map(Number);
      if ('prompt' in button.dataset && state === 'key') showField(true);
      deliver(character, scan);
    });
  }

  // The screen in whole device pixels for each of the PC's, as large as the space beside the key
  // row allows (the note lies over the screen), or smaller than 640x400 where that does not fit;
  // again when the window or its pixel ratio changes.
  let ratioWatch = null;
  function fit() {
    const root = document.documentElement, ratio = devicePixelRatio || 1;
    let height = root.clientHeight;
    if (keyRow.offsetParent) {
      const style = getComputedStyle(keyRow);
      height -= keyRow.getBoundingClientRect().height + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
    }
    const scale = Math.max(0, Math.min(root.clientWidth / 640, height / 400));
    const whole = Math.floor(scale * ratio + 1e-6);
    canvas.style.width = (whole >= 1 ? (640 * whole) / ratio : 640 * scale) + 'px';
    if (ratioWatch?.ratio === ratio) return;
    ratioWatch?.query.removeEventListener('change', fit);
    ratioWatch = {ratio, query: matchMedia(`(resolution: ${ratio}dppx)`)};
    ratioWatch.query.addEventListener('change', fit);
  }
  addEventListener('resize', fit);
  fit();

  // ---- Start-up ----

  const base64 = (s) => Uint8Array.from(atob(s.trim()), (c) => c.charCodeAt(0));
  async function gunzip(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }
  const embedded = (id) => gunzip(base64(document.getElementById(id).textContent));

  // The page cannot show the document: it says why, and takes no more keys.
  function fail(message) {
    note.textContent = message;
    note.hidden = false;
    setState('failed');
  }

  async function load() {
    if (typeof WebAssembly === 'undefined') return fail('This browser cannot run the viewer: it has no WebAssembly, or it is turned off.');
    if (typeof DecompressionStream === 'undefined') return fail('This browser cannot unpack the viewer (no DecompressionStream).');
    const [wasm, image] = await Promise.all([embedded('viewer-wasm'), embedded('viewer-document')]);
    const keys = JSON.parse(document.getElementById('viewer-keys').textContent || '[]');
    const {instance} = await WebAssembly.instantiate(wasm, {
      wasi_snapshot_preview1: wasiImports,
      viewer: {ticks: () => clock.ticks(), wait_key: waitKey, wait_tick: waitTick, bell, ended: () => {}, download, print},
    });
    ex = instance.exports;
    ex._initialize();
    asyncData = ex.viewer_alloc(AsyncDataSize);
    const at = ex.viewer_alloc(image.length);
    memory().set(image, at);
    const error = ex.viewer_load(at, image.length);
    ex.viewer_free(at);
    if (error) return fail(text(error));
    // The font of the code page the document carries, which the load has read.
    font = memory().slice(ex.viewer_font(), ex.viewer_font() + 256 * CellHeight);
    stackTop = ex.__stack_pointer.value;
    start(keys);
  }

  // What the browser tests look at and drive.
  window.viewer = {
    ready: load().catch((e) => fail(String(e))),
    // The cells as [character, attribute] rows, the cursor, and how the run stands.
    screen() {
      const cells = memory().slice(ex.viewer_cells(), ex.viewer_cells() + Columns * Rows * 2);
      const cursor = ex.viewer_cursor();
      return {cells: Array.from(cells), cursor: [cursor >> 8, cursor & 0xFF], state, now: clock.now, bells: test.bells};
    },
    // Starts again on the test clock (or the real one), with keys as [character, scan, tick].
    restart({keys = [], testClock = true, budget = Infinity} = {}) {
      Object.assign(clock, {test: testClock, now: 0, budget});
      test.downloads = [];
      test.prints = [];
      test.bells = 0;
      start(keys);
    },
    key: deliver,
    idle: () => new Promise((resolve) => (state === 'running' || state === 'loading' ? idleWaiters.push(resolve) : resolve())),
    freeze(phase) {
      freeze = phase;
      setBlinking();
      if (!ex) return;
      drawnLit.fill(2);
      paint();
    },
    get downloads() { return test.downloads; },
    get prints() { return test.prints; },
  };
})();
