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
  let shown = new Uint8Array(Columns * Rows * 2);
  let font = null;
  let blinkOn = true, cursorOn = true, frames = 0;
  let freeze = null;        // for tests: a fixed phase of blinking text and cursor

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
    if (s === 'running' || s === 'loading') return;
    const waiters = idleWaiters;
    idleWaiters = [];
    for (const w of waiters) w();
  }

  // ---- Drawing ----

  function paintRow(r) {
    for (let c = 0; c < Columns; ++c) {
      const ch = shown[(r * Columns + c) * 2], at = shown[(r * Columns + c) * 2 + 1];
      const fg = pixelOf[at & 0x0F], bg = pixelOf[at >> 4 & 7];
      const hidden = (at & 0x80) && !(freeze ? freeze.blinkOn : blinkOn);
      for (let y = 0; y < CellHeight; ++y) {
        const bits = hidden ? 0 : font[ch * CellHeight + y];
        let p = (r * CellHeight + y) * Columns * CellWidth + c * CellWidth;
        for (let x = 0; x < CellWidth; ++x) pixels[p++] = bits & (0x80 >> x) ? fg : bg;
      }
    }
  }

  function blit() {
    context.putImageData(picture, 0, 0);
    const cursor = ex.viewer_cursor(), row = cursor >> 8, column = cursor & 0xFF;
    if ((freeze ? freeze.cursor : cursorOn) && row < Rows && column < Columns) {  // the PC's underline, in the cell's colour
      context.fillStyle = '#' + Palette[shown[(row * Columns + column) * 2 + 1] & 0x0F].toString(16).padStart(6, '0');
      context.fillRect(column * CellWidth, row * CellHeight + 13, CellWidth, 2);
    }
  }

  // The screen as the viewer left it when it began to wait.
  function show() {
    const dirty = ex.viewer_take_dirty();
    if (dirty) {
      shown = memory().slice(ex.viewer_cells(), ex.viewer_cells() + Columns * Rows * 2);
      for (let r = 0; r < Rows; ++r) if (dirty & 1 << r) paintRow(r);
      const title = text(ex.viewer_title());
      document.title = title || pageTitle;
      screenText.textContent = text(ex.viewer_screen_text());
    }
    blit();
  }

  // The VGA blinks characters every 16 frames at 70 Hz and the cursor every 8.
  setInterval(() => {
    if (!ex || freeze || state === 'loading' || state === 'failed') return;
    cursorOn = !cursorOn;
    if (++frames % 2) return blit();
    blinkOn = !blinkOn;
    for (let r = 0; r < Rows; ++r)
      for (let c = 0; c < Columns; ++c)
        if (shown[(r * Columns + c) * 2 + 1] & 0x80) {
          paintRow(r);
          break;
        }
    blit();
  }, 8000 / 70);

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
    const ms = Math.max(1, ((tick >>> 0) - clock.exact()) / TicksPerMs);  // wakes as that tick begins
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
    const code = k.codePointAt(0);
    // AltGr (which browsers on some systems report as Ctrl+Alt too) types a character, like Shift.
    const typed = e.getModifierState && e.getModifierState('AltGraph');
    const letter = !typed && /^Key([A-Z])$/.exec(e.code);
    if (e.altKey && letter) return [0, asciiScan[letter[1].toLowerCase().charCodeAt(0)]];
    if (e.ctrlKey && letter) return [letter[1].charCodeAt(0) - 0x40, asciiScan[letter[1].toLowerCase().charCodeAt(0)]];
    if ((e.ctrlKey || e.altKey) && !typed) return null;
    if (code < 0x80) return [code, asciiScan[code]];
    const byte = ex.viewer_byte_for(code);
    return byte >= 0 ? [byte, 0] : null;
  }

  window.addEventListener('keydown', (e) => {
    const key = pcKey(e);
    if (!key) return;
    e.preventDefault();
    deliver(key[0], key[1]);
  });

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
  // Touch screens have no F-keys or PgDn: a row of them under the screen, shown only there.
  for (const button of document.querySelectorAll('#keys button'))
    button.addEventListener('click', () => {
      const [character, scan] = button.dataset.key.split(',').map(Number);
      deliver(character, scan);
    });

  // Whole pixels of the PC's where the window allows, smaller otherwise.
  function fit() {
    const root = document.documentElement;
    const scale = Math.min(root.clientWidth / 640, root.clientHeight / 400);
    canvas.style.width = 640 * (scale >= 1 ? Math.floor(scale) : scale) + 'px';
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
    if (typeof DecompressionStream === 'undefined') return fail('This browser cannot unpack the viewer (no DecompressionStream).');
    const [wasm, image] = await Promise.all([embedded('viewer-wasm'), embedded('viewer-document')]);
    const keys = JSON.parse(document.getElementById('viewer-keys').textContent || '[]');
    const {instance} = await WebAssembly.instantiate(wasm, {
      wasi_snapshot_preview1: wasiImports,
      viewer: {ticks: () => clock.ticks(), wait_key: waitKey, wait_tick: waitTick, bell, ended: () => {}, download, print},
    });
    ex = instance.exports;
    ex._initialize();
    font = memory().slice(ex.viewer_font(), ex.viewer_font() + 256 * CellHeight);
    asyncData = ex.viewer_alloc(AsyncDataSize);
    const at = ex.viewer_alloc(image.length);
    memory().set(image, at);
    const error = ex.viewer_load(at, image.length);
    ex.viewer_free(at);
    if (error) return fail(text(error));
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
      if (!ex) return;
      for (let r = 0; r < Rows; ++r) paintRow(r);
      blit();
    },
    get downloads() { return test.downloads; },
    get prints() { return test.prints; },
  };
})();
