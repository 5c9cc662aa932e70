// SPDX-License-Identifier: MIT
// The page around the KOVADRIN WebAssembly module: the terminal emulator that shows it, the
// keys and pastes it reads, its clock, and its files in the browser's storage (web/file_store.js).
// The module reaches all of these through Module.page (see
// workbench/devices/browser/page_calls.cpp).
'use strict';

(() => {
  const kColumns = 80;
  const kRows = 25;
  const kLetterhead = 'FILE.DAT';
  const kPrintFile = 'LPT1.TXT';
  const kPrintCopy = 'LPT1.PDF';
  // Failure codes of the workbench for storage that fails.
  const kFileNotFound = 53;
  const kDiskFull = 61;
  const kOutOfPaper = 27;
  const kPermissionDenied = 70;

  // PC colours in ANSI order (the renderer writes PC colour n as the ANSI colour of the same
  // meaning: PC 1 blue is ANSI 4, PC 6 brown is ANSI 3).
  const kTheme = {
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
    brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
    brightCyan: '#55ffff', brightWhite: '#ffffff',
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000',
  };

  // The ANSI and PC palettes differ in the order of red and blue: swapping those bits turns
  // one number into the other, both ways.
  const pcColor = (ansi) => (ansi & 0b1010) | ((ansi & 1) << 2) | ((ansi >> 2) & 1);

  // ?clock=N runs the workbench's clock N times as fast (for tests: its pauses pass sooner);
  // without it, real time. The date is always today's.
  const clockRate = (() => {
    const asked = Number(new URLSearchParams(location.search).get('clock'));
    return Number.isFinite(asked) && asked > 0 ? asked : 1;
  })();
  const clockStart = Date.now();
  const realStart = performance.now();
  const clockNow = () => new Date(clockStart + (performance.now() - realStart) * clockRate);

  // ---- Files, in the browser's storage (web/file_store.js).

  const files = window.kovadrinFileStore.open();
  // What the page says of its storage: refused, full, and the control that empties LPT1.TXT.
  const storageNotes = window.kovadrinStorageNotes(files, { afterwards: () => focusScreen() });
  // A string of one character per byte, as xterm.js gives binary input.
  const binaryToBytes = (text) => {
    const bytes = new Uint8Array(text.length);
    for (let at = 0; at < text.length; ++at) bytes[at] = text.charCodeAt(at) & 0xff;
    return bytes;
  };
  // The stored bytes of a file, or null when there is none.
  const loadFile = async (name) => (await files).read(name);
  // Replaces a file whole; on a failure (quota, storage refused) it throws and the old one stays.
  const storeFile = async (name, bytes) => (await files).replace(name, bytes);
  const { joinBytes } = window.kovadrinFileStore;
  const isFull = (error) => error && error.name === 'QuotaExceededError';
  const storageFailureCode = (error, fullCode) => (isFull(error) ? fullCode : kPermissionDenied);

  // What kovadrin-boot.js asked for early. It loads asynchronously and may, on a slow host,
  // run after this script.
  const boot = new Promise((resolve, reject) => {
    if (window.kovadrinBoot) {
      resolve(window.kovadrinBoot);
      return;
    }
    const script = document.querySelector('script[src="kovadrin-boot.js"]');
    script.addEventListener('load', () => resolve(window.kovadrinBoot));
    script.addEventListener('error', () => reject(new Error('kovadrin-boot.js could not be loaded')));
  });

  // A first visit finds the sample letterhead, as the terminal program's run script gives it
  // (kovadrin-boot.js fetched it).
  const seedLetterhead = async () => {
    const sample = await (await boot).sampleLetterhead;
    try {
      if (sample !== null) await (await files).createIfMissing(kLetterhead, sample);
    } catch (error) {
      // No room: the workbench reports the missing file itself.
    }
  };

  // The last pages of the print file: each ends with a form feed and its line end.
  const lastPrintedPages = async () => {
    let printed;
    try {
      printed = await (await files).latestPages();
    } catch (error) {
      return [];
    }
    if (!printed) return [];
    const text = new TextDecoder('utf-8').decode(printed);
    return text.split(/\f\r?\n/).filter((page) => page.length > 0);
  };

  // ---- The screen.

  const faultBox = document.getElementById('fault');
  const showFault = (message) => {
    faultBox.textContent = `KOVADRIN stopped: ${message}\nReload the page to start again; ` +
      'your FILE.DAT and LPT1.TXT stay in this browser.';
    faultBox.hidden = false;
  };

  // The renderer draws the lines of box-drawing glyphs as wide as the display's pixel ratio,
  // whatever the size of the glyphs: beside large letters the frames look like hairlines. In
  // each atlas (where glyphs are drawn) the lines are widened with the cell instead, as a
  // font's own box glyphs grow: a pixel for every kCellPerLinePixel pixels of cell height.
  const kCellPerLinePixel = 19;
  const widened = new WeakSet();
  const thickenFrames = (atlas) => {
    const context = atlas?._tmpCtx;
    const cellHeight = atlas?._config?.deviceCellHeight;
    if (!context || !cellHeight || widened.has(context)) return;
    widened.add(context);
    const ratio = atlas._config.devicePixelRatio || 1;
    const pixels = Math.max(ratio, Math.round(cellHeight / kCellPerLinePixel));
    const width = Object.getOwnPropertyDescriptor(CanvasRenderingContext2D.prototype, 'lineWidth');
    Object.defineProperty(context, 'lineWidth', {
      configurable: true,
      get() { return width.get.call(this); },
      set(wanted) { width.set.call(this, wanted / ratio * pixels); },
    });
  };

  // The canvas renderer keeps each glyph in a colour pair as a small picture in a texture
  // atlas, made the first time a frame needs it and drawn to the screen at once. Where the
  // browser draws canvases in software, drawing out of an atlas page that was written just
  // before makes the browser copy the whole page first: a screen of a hundred new glyphs costs
  // a hundred copies. So each frame makes all its glyphs before it draws any (a pass over the
  // changed rows with drawing switched off), then draws them out of the finished atlas. This
  // reaches into the renderer of the version the lock file pins; where its parts are not
  // found, frames are drawn as the renderer draws them.
  const rasteriseBeforeDrawing = (canvasAddon) => {
    const textLayer = canvasAddon._renderer?._renderLayers?.[0];
    if (typeof textLayer?._drawForeground !== 'function' || !textLayer._state?.cache) return;
    const drawRows = textLayer.handleGridChanged;
    textLayer.handleGridChanged = function rasteriseThenDraw(first, last) {
      thickenFrames(this._charAtlas);
      const context = this._ctx;
      if (this._state.cache.length > 0 && context) {
        context.drawImage = () => {};
        try {
          this._drawForeground(first, last);
        } finally {
          delete context.drawImage;
        }
      }
      drawRows.call(this, first, last);
    };
  };

  // How long the cursor blinks after the last key.
  const kBlinkFor = 10000;
  const kFontFamily = '"DejaVu Sans Mono", "Liberation Mono", monospace';
  const kSmallestFontSize = 6;

  // The grid's size in CSS pixels at a font size, by the emulator's own measure of a cell: the
  // advance of "W" and the font's line box, each taken to whole device pixels.
  const measuring = document.createElement('canvas').getContext('2d');
  const gridSize = (fontSize) => {
    measuring.font = `${fontSize}px ${kFontFamily}`;
    const metrics = measuring.measureText('W');
    const ratio = window.devicePixelRatio || 1;
    const cellWidth = Math.floor(metrics.width * ratio);
    const lineBox = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
    const cellHeight = Math.ceil(lineBox * ratio);
    return {
      width: Math.round(kColumns * cellWidth / ratio),
      height: Math.round(kRows * cellHeight / ratio),
    };
  };
  // The largest font size, in half pixels, whose grid fits the box by that measure: found by
  // proportion, then stepped to the largest that fits.
  const fontSizeFor = (box) => {
    const fits = (size) => {
      const grid = gridSize(size);
      return grid.width <= box.clientWidth && grid.height <= box.clientHeight;
    };
    const atSixteen = gridSize(16);
    const scale = Math.min(box.clientWidth / atSixteen.width, box.clientHeight / atSixteen.height);
    let size = Math.max(kSmallestFontSize, Math.floor(16 * scale * 2) / 2);
    while (size > kSmallestFontSize && !fits(size)) size -= 0.5;
    while (fits(size + 0.5)) size += 0.5;
    return size;
  };

  // The page's terminals, the workbench's and VENTRIK's (web/ventrik.js): 80x25 cells in the
  // PC's colours, sized for the box they will be shown in. The canvas renderer draws
  // box-drawing glyphs joined cell to cell and needs no inline styles (the page's
  // Content-Security-Policy allows none); it is loaded before open() so that the default
  // renderer never starts.
  // VENTRIK's view shows bold as bright, as a terminal does; the workbench's renderer sends the
  // bright colours itself.
  const newTerminal = (into, { boldBright = true } = {}) => {
    const shown = new Terminal({
      cols: kColumns,
      rows: kRows,
      scrollback: 0,
      fontFamily: kFontFamily,
      fontSize: into.clientWidth > 0 ? fontSizeFor(into) : 16,
      lineHeight: 1,
      letterSpacing: 0,
      cursorBlink: true,
      cursorStyle: 'block',
      // The cursor shows only while the grid has the keys.
      cursorInactiveStyle: 'none',
      customGlyphs: true,
      drawBoldTextInBrightColors: boldBright,
      allowTransparency: false,
      theme: kTheme,
    });
    const canvasAddon = new CanvasAddon.CanvasAddon();
    shown.loadAddon(canvasAddon);
    return { shown, canvasAddon };
  };
  // Shows a terminal in its box.
  const showTerminal = ({ shown, canvasAddon }, into) => {
    shown.open(into);
    rasteriseBeforeDrawing(canvasAddon);
    // The grid scales with its box: the largest font size whose 80x25 cells fit, as measured,
    // and smaller should the emulator's cells turn out larger than measured.
    const fitGrid = () => {
      const screenElement = shown.element && shown.element.querySelector('.xterm-screen');
      if (!screenElement || into.clientWidth === 0) return;
      const fits = () => screenElement.offsetWidth <= into.clientWidth &&
        screenElement.offsetHeight <= into.clientHeight;
      let size = fontSizeFor(into);
      shown.options.fontSize = size;
      while (!fits() && size > kSmallestFontSize) {
        size -= 0.5;
        shown.options.fontSize = size;
      }
    };
    new ResizeObserver(() => fitGrid()).observe(into);
    // Chromium sends the compositor a fresh copy of the (empty, transparent) selection layer
    // with every frame, a cursor blink's too, while that canvas keeps the size it had when it
    // was first shown; once resized after that, only a changed layer is sent. The terminal
    // opens at its fitted size and is not resized, so the layer is resized, and set back, in
    // the frame after the first.
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const layer = into.querySelector('.xterm-selection-layer');
      if (!layer) return;
      const { width } = layer;
      layer.width = width + 1;
      layer.width = width;
    }));
    return shown;
  };
  // A terminal that reads no keys (VENTRIK's view): every key is the browser's, so Ctrl-C
  // copies what is selected on it.
  const openTerminal = (into) => {
    const shown = showTerminal(newTerminal(into), into);
    shown.attachCustomKeyEventHandler(() => false);
    return shown;
  };
  // The workbench's terminal. The emulator's scripts come after this one, so that the module
  // starts while they are read. The terminal is made once they have run and the workbench has
  // written its first screen (which waits until then), and shown once it holds that screen, so
  // that the first frame drawn is the workbench's.
  const host = document.getElementById('workbench');
  let term = null;
  let hasEmulator = false;
  let unshown = [];
  let cursorVisible = true;
  let bells = 0;
  const focusScreen = () => term?.focus();
  // A control used with a mouse hands the keys back to the grid; one used from the keyboard
  // or by touch keeps the focus (a touch screen's keyboard stays closed).
  let pointerType = 'mouse';
  document.addEventListener('pointerdown', (event) => { pointerType = event.pointerType; },
    true);
  const afterUse = (event) => {
    if (event && event.detail > 0 && pointerType === 'mouse') focusScreen();
  };
  // The controls below the grid, in the order Tab visits them.
  const controls = () => [
    ...document.querySelectorAll(/** @type {'button'} */ ('#soft-keys button, #tools button')),
  ]
    .filter((button) => button.offsetParent !== null && !button.disabled);
  for (const bar of ['soft-keys', 'tools']) {
    document.getElementById(bar).addEventListener('keydown', (event) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      focusScreen();
    });
  }

  // The screen's text for screen readers, and its changes said (web/announcer.js).
  const announcer = window.screenAnnouncer.follow(document.getElementById('screen-text'),
    document.getElementById('announcements'), kRows);
  const announce = () => {
    const buffer = term.buffer.active;
    const rows = [];
    for (let y = 0; y < kRows; ++y)
      rows.push(buffer.getLine(buffer.viewportY + y).translateToString(false, 0, kColumns));
    announcer.show({ rows, cursor: { row: buffer.cursorY + 1 } });
  };

  // Keys and pastes: the bytes xterm.js sends, kept until the workbench takes them.
  const encoder = new TextEncoder();
  let input = [];
  let wake = null;
  const queueInput = (bytes) => {
    input.push(bytes);
    if (wake) wake();
  };

  // Writes to the terminal; `then` is called once it holds the bytes. The first frame's time
  // is marked for the benchmarks (bench/web_bench.mjs).
  const show = (bytes, then = null) => {
    if (performance.getEntriesByName('kovadrin-first-frame').length === 0) {
      term.write(bytes, () => {
        then?.();
        announce();
        requestAnimationFrame(() => performance.mark('kovadrin-first-frame'));
      });
    } else {
      term.write(bytes, () => {
        then?.();
        announce();
      });
    }
  };

  const openWorkbenchTerminal = () => {
    const made = newTerminal(host, { boldBright: false });
    term = made.shown;
    term.onBell(() => ++bells);
    const followCursorMode = (final, visible) =>
      term.parser.registerCsiHandler({ prefix: '?', final }, (params) => {
        if (params.some((param) => param === 25)) cursorVisible = visible;
        return false;  // xterm.js acts on the mode as well
      });
    followCursorMode('h', true);
    followCursorMode('l', false);

    // A tap or click on a menu item strikes its key (web/menu_taps.js); any other click, or a
    // selection, leaves the keys with the workbench.
    host.addEventListener('click', (event) => {
      const screenBox = host.querySelector('.xterm-screen')?.getBoundingClientRect();
      if (!screenBox || term.hasSelection()) return;
      const row = Math.floor((event.clientY - screenBox.top) / (screenBox.height / kRows)) + 1;
      const column =
        Math.floor((event.clientX - screenBox.left) / (screenBox.width / kColumns)) + 1;
      const key = window.menuTaps.keyAt(gridOf(term, cursorVisible), row, column);
      if (key !== null) queueInput(encoder.encode(key));
      if (key === null || pointerType === 'mouse') focusScreen();
    });
    host.addEventListener('mouseup', () => {
      if (pointerType === 'mouse') setTimeout(focusScreen, 0);
    }, true);

    // The cursor blinks while keys come, and stands still after a quiet spell, as GTK's
    // terminals do: each blink redraws the grid's cursor, twice a second, for ever.
    let blinkTimer = null;
    const blinkAgain = () => {
      if (!term.options.cursorBlink) term.options.cursorBlink = true;
      clearTimeout(blinkTimer);
      blinkTimer = setTimeout(() => { term.options.cursorBlink = false; }, kBlinkFor);
    };
    blinkAgain();

    // Composed (NFC) here, so that a letter and its combining accent are one character.
    term.onData((data) => {
      blinkAgain();
      queueInput(encoder.encode(data.normalize('NFC')));
    });
    term.onBinary((data) => queueInput(binaryToBytes(data)));

    // The keys the workbench reads are its own while the grid has the focus, those the browser
    // would take too (Ctrl-S, F1, F5, Tab, Ctrl-C): xterm.js sends them and cancels the
    // browser's action. Every other key is the browser's (web/page_keys.js), with the
    // keypress that may follow it; Shift-Tab moves the focus to the controls.
    let refused = false;
    term.attachCustomKeyEventHandler((event) => {
      if (event.type === 'keypress') return !refused;
      if (event.type !== 'keydown') return true;
      const kind = window.pageKeys.kind(event, term.hasSelection());
      refused = kind !== 'workbench';
      if (kind === 'leave') {
        event.preventDefault();
        controls()[0]?.focus();
      }
      return !refused;
    });

    show(joinBytes(unshown), () => {
      showTerminal(made, host);
      term.textarea.addEventListener('focus', blinkAgain);
      term.textarea.setAttribute('aria-describedby', 'usage');
      term.focus();
      window.kovadrin = automation;
    });
    unshown = [];
  };
  const openWhenShown = () => {
    if (!term && hasEmulator && unshown.length > 0) openWorkbenchTerminal();
  };
  const emulatorLoaded = () => {
    hasEmulator = true;
    openWhenShown();
  };

  // ---- The module.

  let exitCode = null;
  const endedBox = document.getElementById('ended');

  let printoutKeys = null;  // the store's keys of the pages of the printout under way
  const page = {
    clockRate,
    write: (bytes) => {
      if (term) {
        show(bytes);
      } else {
        unshown.push(bytes);
        openWhenShown();
      }
    },
    takeInput: () => {
      const all = joinBytes(input);
      input = [];
      return all;
    },
    // Resolves when input waits, or after the time (never, when negative).
    waitForInput: (milliseconds) => new Promise((resolve) => {
      if (input.length > 0) {
        resolve();
        return;
      }
      let timer = null;
      wake = () => {
        wake = null;
        if (timer !== null) clearTimeout(timer);
        resolve();
      };
      if (milliseconds >= 0) timer = setTimeout(wake, milliseconds);
    }),
    secondsSinceMidnight: () => {
      const now = clockNow();
      return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
        Math.floor(now.getMilliseconds() / 10) / 100;
    },
    today: () => {
      const now = new Date();
      return { year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() };
    },
    // The file calls resolve once the store has answered: to a failure code, or 0.
    readFile: async (name) => {
      try {
        const bytes = await loadFile(name);
        return bytes === null ? { code: kFileNotFound } : { code: 0, bytes };
      } catch (error) {
        return { code: kPermissionDenied };
      }
    },
    replaceFile: async (name, bytes) => {
      try {
        await storeFile(name, bytes);
        return 0;
      } catch (error) {
        if (isFull(error)) storageNotes.full(name);
        return storageFailureCode(error, kDiskFull);
      }
    },
    // The store's records of the printout under way, so that its copy shows all its pages;
    // storage that fails costs only the copy's bounds (it then falls back to the last page).
    beginPrintout: () => {
      printoutKeys = [];
    },
    endPrintout: () => {
      if (printoutKeys && printoutKeys.length > 0) {
        const keys = printoutKeys;
        files.then((store) => store.markPrintout(keys)).catch(() => {});
      }
      printoutKeys = null;
    },
    appendPrintout: async (pageBytes) => {
      try {
        const key = await (await files).appendPage(pageBytes);
        printoutKeys?.push(key);
        return 0;
      } catch (error) {
        if (isFull(error)) storageNotes.full(kPrintFile);
        return storageFailureCode(error, kOutOfPaper);
      }
    },
    leaving: (asks) => {
      leavingAsks = asks;
    },
    ended: (code) => {
      exitCode = code;
      endedBox.hidden = false;
    },
    fault: (message) => showFault(message),
  };

  let running = false;
  // Starts the workbench; the module loads while `ready` (the first visit's letterhead) comes.
  const start = (ready = Promise.resolve()) => {
    exitCode = null;
    leavingAsks = false;
    endedBox.hidden = true;
    faultBox.hidden = true;
    input = [];
    term?.reset();
    cursorVisible = true;
    running = true;
    const loaded = createKovadrin({
      page,
      print: () => {},
      printErr: (text) => console.warn(text),
      // The module kovadrin-boot.js compiled while the page loaded (and again at a restart).
      instantiateWasm: (imports, receiveInstance) => {
        boot.then((early) => early.wasm)
          .then((module) => WebAssembly.instantiate(module, imports)
            .then((instance) => receiveInstance(instance, module)))
          .catch((error) => showFault(String(error && error.message || error)));
        return {};
      },
      onAbort: (what) => showFault(`the program failed (${what}).`),
    });
    Promise.all([loaded, ready])
      // Run asynchronously, main's promise settles when the workbench ends, or rejects with
      // whatever stopped it (a WebAssembly trap, an exception of the page's own calls).
      .then(([module]) => module.ccall('main', 'number', [], [], { async: true }))
      .catch((error) => showFault(String(error && error.message || error)));
    focusScreen();
  };
  window.addEventListener('error', (event) => {
    if (running) showFault(String(event.message || event.error));
  });
  window.addEventListener('unhandledrejection', (event) => {
    if (running) showFault(String(event.reason && event.reason.message || event.reason));
  });
  document.getElementById('restart').addEventListener('click', () => start());

  // ---- The file buttons.

  const download = (bytes, name, type) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  };
  const withStoredFile = async (name, action) => {
    try {
      const bytes = await loadFile(name);
      if (bytes === null) alert(`There is no ${name} yet.`);
      else action(bytes);
    } catch (error) {
      alert(`The browser refuses its storage: ${error.message}`);
    }
  };

  // Buttons open the file pickers (data-picks names the file input, which cannot take the
  // focus as a button can).
  let pickedWith = null;
  for (const button of document.querySelectorAll('button[data-picks]')) {
    button.addEventListener('click', (event) => {
      pickedWith = event;
      document.getElementById(/** @type {HTMLElement} */ (button).dataset.picks).click();
    });
  }
  document.getElementById('load-letterhead').addEventListener('change', async (event) => {
    const input = /** @type {HTMLInputElement} */ (event.target);
    const file = input.files[0];
    input.value = '';
    if (!file) return;
    try {
      await storeFile(kLetterhead, new Uint8Array(await file.arrayBuffer()));
    } catch (error) {
      if (isFull(error)) storageNotes.full(kLetterhead);
      alert(`FILE.DAT could not be stored: ${error.message}`);
    }
    afterUse(pickedWith);
  });
  document.getElementById('save-letterhead').addEventListener('click', (event) => {
    withStoredFile(kLetterhead, (bytes) => download(bytes, kLetterhead, 'text/plain'));
    afterUse(event);
  });
  document.getElementById('download-printout').addEventListener('click', (event) => {
    withStoredFile(kPrintFile, (bytes) => download(bytes, kPrintFile, 'text/plain'));
    afterUse(event);
  });
  // The typeset copy of the latest printout, made when asked for (web/printout_pdf.js).
  // The latest printout's own pages when the store knows them, else the print file's last page.
  const printCopy = async () => {
    const store = await files;
    const printout = await store.latestPrintout();
    if (printout) return window.printoutPdf.make(printout, { begin: 0, end: printout.length });
    return window.printoutPdf.make(await store.latestPages(), null);
  };
  document.getElementById('download-pdf').addEventListener('click', (event) => {
    printCopy()
      .then((pdf) => {
        if (pdf) download(pdf, kPrintCopy, 'application/pdf');
        else alert('Nothing has been printed yet.');
      })
      .catch((error) => alert(`${kPrintCopy} could not be made: ${error.message}`));
    afterUse(event);
  });

  const printoutBox = /** @type {HTMLDialogElement} */ (document.getElementById('printout'));
  const printoutPages = document.getElementById('printout-pages');
  // The latest printout, one block of 66 lines to a printed sheet.
  const showPrintout = async () => {
    const pages = await lastPrintedPages();
    printoutPages.replaceChildren();
    if (pages.length === 0) {
      printoutPages.textContent = 'Nothing has been printed yet.';
      return false;
    }
    const lines = pages[pages.length - 1].split(/\r?\n/);
    for (let at = 0; at < lines.length; at += 66) {
      const sheet = document.createElement('pre');
      sheet.className = 'printout-page';
      sheet.textContent = lines.slice(at, at + 66).join('\n');
      printoutPages.appendChild(sheet);
    }
    return true;
  };
  // The printout is a modal dialog: the focus stays inside it, Escape or Close ends it, and no
  // key reaches the workbench meanwhile. The focus then goes back where it was.
  document.getElementById('show-printout').addEventListener('click', () => {
    showPrintout();
    printoutBox.showModal();
  });
  document.getElementById('close-printout').addEventListener('click', () => printoutBox.close());
  document.getElementById('print-printout').addEventListener('click', async (event) => {
    afterUse(event);
    if (await showPrintout()) window.print();
    else alert('Nothing has been printed yet.');
  });

  // The soft keys strike their keys on the grid (web/soft_keys.js).
  window.softKeys.attach(document.getElementById('soft-keys'),
    (text) => queueInput(encoder.encode(text)), afterUse);

  // Leaving the page while an estimate differs from the start values, or while an entry is
  // open, asks first (the workbench says which, at each wait: page.leaving).
  let leavingAsks = false;
  window.addEventListener('beforeunload', (event) => {
    if (!leavingAsks || exitCode !== null) return;
    event.preventDefault();
    event.returnValue = '';
  });
  // The view follows printouts, made in this tab or another.
  files.then((store) => store.onChange((name) => {
    if (name === kPrintFile && printoutBox.open) showPrintout();
  }));

  // ---- Automation, for tests and scripts.

  // A terminal's 25 rows of 80 characters as shown, each cell's PC colours (0 to 15; -1 for the
  // terminal's default) and blink, and the cursor (row and column from 1, whether it shows, its
  // shape).
  const gridOf = (shown, cursorShows) => {
    const buffer = shown.buffer.active;
    const rows = [];
    const fg = [];
    const bg = [];
    const blink = [];
    const cell = buffer.getNullCell();
    for (let y = 0; y < kRows; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      let text = '';
      const fgRow = [];
      const bgRow = [];
      const blinkRow = [];
      for (let x = 0; x < kColumns; ++x) {
        line.getCell(x, cell);
        text += cell.getChars() || ' ';
        fgRow.push(cell.isFgDefault() ? -1 : pcColor(cell.getFgColor()));
        bgRow.push(cell.isBgDefault() ? -1 : pcColor(cell.getBgColor()));
        blinkRow.push(cell.isBlink() !== 0);
      }
      rows.push(text);
      fg.push(fgRow);
      bg.push(bgRow);
      blink.push(blinkRow);
    }
    return {
      rows, fg, bg, blink,
      cursor: {
        row: buffer.cursorY + 1,
        // After the last column the emulator waits to wrap; the cursor stands on column 80.
        column: Math.min(buffer.cursorX + 1, kColumns),
        visible: cursorShows,
        shape: shown.options.cursorStyle,
      },
    };
  };
  // For tests and scripts, offered as window.kovadrin once the workbench's screen shows
  // (web/ventrik.js adds the other view's parts).
  const automation = {
    // The workbench's grid (see gridOf) and the bells rung so far.
    screen: () => ({ ...gridOf(term, cursorVisible), bells }),
    paste: (text) => term.paste(text),
    // LPT1.PDF comes as a promise of its bytes (null when nothing has been printed).
    // Each file as a promise of its bytes (null when there is none); LPT1.PDF is made of the
    // latest printout (null when nothing has been printed).
    readFile: (name) => (name === kPrintCopy ? printCopy() : loadFile(name)),
    // Resolves once the file is stored.
    writeFile: (name, bytes) => storeFile(name, bytes),
    exited: () => exitCode,
  };
  // For the page's other view (web/ventrik.js).
  window.kovadrinTerminals = { openTerminal, gridOf, automation };

  // Opened from disk, the page may not fetch its own files: it says how to open it instead.
  if (location.protocol === 'file:') {
    faultBox.textContent = 'KOVADRIN cannot run from a file opened from disk: the browser does ' +
      'not let the page load its own parts from there. Open it through a web server, for ' +
      'example `scripts/web.sh serve`.';
    faultBox.hidden = false;
    return;
  }
  start(seedLetterhead());

  // The emulator's scripts run after this one.
  for (const name of ['xterm.js', 'addon-canvas.js']) {
    document.querySelector(`script[src="${name}"]`).addEventListener('error',
      () => showFault(`the terminal emulator (${name}) could not be loaded.`));
  }
  if (window.CanvasAddon) {
    emulatorLoaded();
  } else {
    document.querySelector('script[src="addon-canvas.js"]')
      .addEventListener('load', emulatorLoaded);
  }
})();
