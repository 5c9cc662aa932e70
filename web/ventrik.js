// SPDX-License-Identifier: MIT
// The page's second view: VENTRIK counting a BASIC file the user picks or drops. The counter is
// its own WebAssembly module (counter/web_main.cpp), loaded when the view is first shown or a
// file is first given. The file is read in pieces and counted piece by piece into the module's
// scan; the module writes VENTRIK's screens, which this view's terminal shows. What the user
// gives the view, one file or many, and the table of many files' counts are ventrik_files.js's.
'use strict';

(() => {
  // The most of a file read at a time.
  const kPieceSize = 2 << 20;
  // A count that takes longer than this shows its progress.
  const kProgressAfter = 500;
  // A count of bytes in memory gives the page a turn at least this often.
  const kTurnEvery = 50;

  const workbenchView = document.getElementById('workbench');
  const view = document.getElementById('ventrik');
  const screenBox = document.getElementById('ventrik-screen');
  const picker = document.getElementById('ventrik-file');
  const progressLine = document.getElementById('ventrik-progress');
  const countsBox = document.getElementById('ventrik-counts');
  const copyButton = document.getElementById('ventrik-copy');
  const copiedNote = document.getElementById('ventrik-copied');
  const viewButtons = {
    workbench: document.getElementById('view-workbench'),
    ventrik: document.getElementById('view-ventrik'),
  };

  let term = null;
  // The screen's text for a screen reader, and what each count changes in it (web/announcer.js).
  let announcer = null;
  let loading = null;
  let counting = 0;  // the number of the latest count; an older one stops at its next piece
  let counted = null;
  const newCountListeners = [];

  // A new count takes the view over: an older one stops at its next piece, and the controls
  // wait for the new one's counts. Returns whether this count is still the latest.
  const takeOver = () => {
    const mine = ++counting;
    counted = null;
    countsBox.hidden = true;
    progressLine.hidden = true;
    for (const listener of newCountListeners) listener();
    return () => mine === counting;
  };

  // The copy control for these statements.
  const offerCopy = (statements) => {
    counted = { statements };
    copyButton.textContent = `Copy ${statements} statements`;
    copiedNote.hidden = true;
    countsBox.hidden = false;
  };

  const loadModule = () => {
    loading ||= new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'VENTRIK.js';
      script.onload = () => resolve(createVentrik({ print: () => {}, printErr: () => {} }));
      script.onerror = () => reject(new Error('VENTRIK could not be loaded'));
      document.head.appendChild(script);
    });
    return loading;
  };

  // Writes the screen bytes of the module's last step; resolves once the terminal shows them.
  const showStep = (module) => {
    const at = module._VentrikScreenBytes();
    const bytes = module.HEAPU8.slice(at, at + module._VentrikScreenSize());
    return new Promise((resolve) => term.write(bytes, () => {
      announcer.show(window.kovadrinTerminals.gridOf(term, false));
      resolve();
    }));
  };

  const showView = (name) => {
    const ventrik = name === 'ventrik';
    workbenchView.hidden = ventrik;
    view.hidden = !ventrik;
    viewButtons.workbench.setAttribute('aria-pressed', String(!ventrik));
    viewButtons.ventrik.setAttribute('aria-pressed', String(ventrik));
    if (!ventrik) {
      /** @type {HTMLElement | null} */ (workbenchView.querySelector('.xterm-helper-textarea'))?.focus();
      return;
    }
    if (term) return;
    term = window.kovadrinTerminals.openTerminal(screenBox);
    announcer = window.screenAnnouncer.follow(document.getElementById('ventrik-screen-text'),
      document.getElementById('ventrik-announcements'), 25);
    // The help screen, unless a file came first.
    loadModule().then(async (module) => {
      if (counting !== 0) return;
      module._VentrikHelp();
      await showStep(module);
    }).catch(showFailure);
  };

  const showFailure = (error) => {
    progressLine.textContent = `VENTRIK stopped: ${error && error.message || error}`;
    progressLine.hidden = false;
  };

  const mebibytes = (bytes) => (bytes / (1 << 20)).toFixed(bytes < 10 << 20 ? 1 : 0);

  // The pieces of a Blob (a picked File): read as a stream into one buffer used over and
  // over, so that however large the file, the page holds no more than a piece of it.
  async function* blobPieces(blob) {
    const stream = blob.stream();
    let reader;
    try {
      reader = stream.getReader({ mode: 'byob' });
    } catch (error) {
      reader = null;  // not a byte stream: its own pieces, as they come
    }
    if (!reader) {
      const plain = stream.getReader();
      for (let read = await plain.read(); !read.done; read = await plain.read()) yield read.value;
      return;
    }
    try {
      let buffer = new ArrayBuffer(kPieceSize);
      for (;;) {
        const { done, value } = await reader.read(new Uint8Array(buffer));
        if (done) return;
        yield value;
        buffer = value.buffer;
      }
    } finally {
      reader.releaseLock();
    }
  }

  async function* bytePieces(bytes) {
    for (let from = 0; from < bytes.length; from += kPieceSize)
      yield bytes.subarray(from, from + kPieceSize);
  }

  // Counts a file of `size` bytes given as pieces (an async iterable of byte arrays, which
  // throws when the file cannot be read). Resolves to the counts once the screen shows them,
  // to null when the file could not be read or a newer count took over.
  const count = async (name, size, pieces) => {
    const latest = takeOver();
    showView('ventrik');
    const module = await loadModule();
    if (!latest()) return null;

    const nameBytes = new TextEncoder().encode(name);
    const nameAt = module._VentrikBuffer(nameBytes.length);
    module.HEAPU8.set(nameBytes, nameAt);
    term.reset();
    module._VentrikOpening(nameBytes.length);
    const shown = [showStep(module)];

    const showProgress = (done) => {
      progressLine.textContent = `Counting ${name}: ${Math.floor(100 * done / size)}% of ` +
        `${mebibytes(size)} MiB`;
    };
    showProgress(0);
    let lastTurn = performance.now();
    const progressTimer = setTimeout(() => {
      if (latest()) progressLine.hidden = false;
    }, kProgressAfter);
    const finish = async () => {
      clearTimeout(progressTimer);
      progressLine.hidden = true;
      await Promise.all(shown);
    };
    const open = () => {
      module._VentrikOpen();
      shown.push(showStep(module));
    };

    const iterator = pieces[Symbol.asyncIterator]();
    let opened = false;
    let done = 0;
    try {
      for (;;) {
        const { done: ended, value: piece } = await iterator.next();
        if (!latest()) return null;
        if (!opened) {
          opened = true;
          open();
        }
        if (ended) break;
        const at = module._VentrikBuffer(piece.length);
        module.HEAPU8.set(piece, at);
        // Nothing after the end-of-file byte counts: the rest is not read.
        if (module._VentrikCount(piece.length) === 0) break;
        done += piece.length;
        showProgress(done);
        if (performance.now() - lastTurn > kTurnEvery) {
          await new Promise((resolve) => setTimeout(resolve, 0));
          lastTurn = performance.now();
          if (!latest()) return null;
        }
      }
    } catch (error) {
      if (!latest()) return null;
      // A file that cannot be read at all does not open; one that fails part-way ends as
      // the terminal program's does, its message over the "is OPEN" line.
      module._VentrikCantOpen();
      shown.push(showStep(module));
      await finish();
      return null;
    } finally {
      iterator.return?.();
    }
    module._VentrikCounts();
    shown.push(showStep(module));
    const counts = { lines: module._VentrikLines(), statements: module._VentrikStatements() };
    await finish();
    if (!latest()) return null;
    offerCopy(counts.statements);
    return counts;
  };

  const countFile = (file) => count(file.name, file.size, blobPieces(file));

  // The screen the terminal program ends with for a file counted elsewhere: its counts, or
  // "Can't open" when `counts` is null.
  const showCounted = async (name, counts) => {
    showView('ventrik');
    const module = await loadModule();
    const nameBytes = new TextEncoder().encode(name);
    module.HEAPU8.set(nameBytes, module._VentrikBuffer(nameBytes.length));
    term.reset();
    module._VentrikOpening(nameBytes.length);
    const shown = [showStep(module)];
    if (counts) {
      module._VentrikOpen();
      shown.push(showStep(module));
      module._VentrikCountsOf(counts.lines, counts.statements);
    } else {
      module._VentrikCantOpen();
    }
    shown.push(showStep(module));
    await Promise.all(shown);
  };

  // ---- The controls.

  viewButtons.workbench.addEventListener('click', () => showView('workbench'));
  viewButtons.ventrik.addEventListener('click', () => showView('ventrik'));
  // The statement count, for the workbench's source statements entry (a paste types it).
  copyButton.addEventListener('click', async () => {
    if (!counted) return;
    try {
      await navigator.clipboard.writeText(String(counted.statements));
      copiedNote.textContent = 'Copied: paste it at the workbench\'s source statements.';
    } catch (error) {
      copiedNote.textContent = `The browser refused the clipboard: ${error.message}`;
    }
    copiedNote.hidden = false;
  });

  // ---- Automation: window.kovadrin gains the VENTRIK view.

  Object.assign(window.kovadrinTerminals.automation, {
    // Counts the bytes (or a Blob) as a file of that name picked in the view; resolves to
    // {lines, statements} once the screen shows them, or null when it could not be read.
    ventrik: (name, bytes) => {
      if (bytes instanceof Blob) return count(name, bytes.size, blobPieces(bytes));
      const all = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
      return count(name, all.length, bytePieces(all));
    },
    // The view's grid in the form of screen(); null until the view has been shown.
    ventrikScreen: () => (term ? window.kovadrinTerminals.gridOf(term, true) : null),
  });

  // What ventrik_files.js builds on.
  window.kovadrinVentrik = {
    view, picker, progressLine, kProgressAfter, mebibytes,
    countFile, showCounted, takeOver, offerCopy, showFailure,
    onNewCount: (listener) => newCountListeners.push(listener),
  };
})();
