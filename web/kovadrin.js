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
  const joinBytes = (pieces) => {
    const all = new Uint8Array(pieces.reduce((sum, bytes) => sum + bytes.length, 0));
    let at = 0;
    for (const bytes of pieces) {
      all.set(bytes, at);
      at += bytes.length;
    }
    return all;
  };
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
  const newTerminal = (into) => {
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
      customGlyphs: true,
      drawBoldTextInBrightColors: false,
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
  const openTerminal = (into) => showTerminal(newTerminal(into), into);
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
        requestAnimationFrame(() => performance.mark('kovadrin-first-frame'));
      });
    } else {
      term.write(bytes, then || undefined);
    }
  };

  const openWorkbenchTerminal = () => {
    const made = newTerminal(host);
    term = made.shown;
    term.onBell(() => ++bells);
    const followCursorMode = (final, visible) =>
      term.parser.registerCsiHandler({ prefix: '?', final }, (params) => {
        if (params.some((param) => param === 25)) cursorVisible = visible;
        return false;  // xterm.js acts on the mode as well
      });
    followCursorMode('h', true);
    followCursorMode('l', false);

    // A click or a selection anywhere on the grid leaves the keys with the workbench.
    host.addEventListener('mouseup', () => setTimeout(focusScreen, 0), true);

    // Composed (NFC) here, so that a letter and its combining accent are one character.
    term.onData((data) => queueInput(encoder.encode(data.normalize('NFC'))));
    term.onBinary((data) => queueInput(binaryToBytes(data)));

    // Keys the browser would take for itself (Ctrl-S, F1, F5, Tab, Ctrl-C) are the workbench's
    // while the page has the focus: xterm.js sends them and cancels the browser's action. Two
    // are given back: Ctrl-C while text is selected copies it, and the paste shortcuts paste.
    term.attachCustomKeyEventHandler((event) => {
      if (event.type !== 'keydown') return true;
      const key = event.key.toLowerCase();
      if (event.ctrlKey && !event.altKey && key === 'c' && term.hasSelection()) return false;
      if (event.ctrlKey && !event.altKey && key === 'v') return false;
      if (event.shiftKey && event.key === 'Insert') return false;
      return true;
    });

    show(joinBytes(unshown), () => {
      showTerminal(made, host);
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
    appendPrintout: async (pageBytes) => {
      try {
        await (await files).appendPage(pageBytes);
        return 0;
      } catch (error) {
        if (isFull(error)) storageNotes.full(kPrintFile);
        return storageFailureCode(error, kOutOfPaper);
      }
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

  document.getElementById('load-letterhead').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    try {
      await storeFile(kLetterhead, new Uint8Array(await file.arrayBuffer()));
    } catch (error) {
      if (isFull(error)) storageNotes.full(kLetterhead);
      alert(`FILE.DAT could not be stored: ${error.message}`);
    }
    focusScreen();
  });
  document.getElementById('save-letterhead').addEventListener('click', () => {
    withStoredFile(kLetterhead, (bytes) => download(bytes, kLetterhead, 'text/plain'));
    focusScreen();
  });
  document.getElementById('download-printout').addEventListener('click', () => {
    withStoredFile(kPrintFile, (bytes) => download(bytes, kPrintFile, 'text/plain'));
    focusScreen();
  });
  // The typeset copy of the latest printout, made when asked for (web/printout_pdf.js).
  const printCopy = async () => window.printoutPdf.make(await (await files).latestPages());
  document.getElementById('download-pdf').addEventListener('click', () => {
    printCopy()
      .then((pdf) => {
        if (pdf) download(pdf, kPrintCopy, 'application/pdf');
        else alert('Nothing has been printed yet.');
      })
      .catch((error) => alert(`${kPrintCopy} could not be made: ${error.message}`));
    focusScreen();
  });

  const printoutBox = document.getElementById('printout');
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
  document.getElementById('show-printout').addEventListener('click', () => {
    if (printoutBox.hidden) showPrintout();
    printoutBox.hidden = !printoutBox.hidden;
    focusScreen();
  });
  document.getElementById('print-printout').addEventListener('click', async () => {
    focusScreen();
    if (await showPrintout()) window.print();
    else alert('Nothing has been printed yet.');
  });
  // The view follows printouts, made in this tab or another.
  files.then((store) => store.onChange((name) => {
    if (name === kPrintFile && !printoutBox.hidden) showPrintout();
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
