// SPDX-License-Identifier: MIT
// What the VENTRIK view is given: one file, counted on its screen as the terminal program counts
// it (ventrik.js), or several files or a whole folder, picked or dropped. Several are counted by
// workers at once (ventrik_worker.js), each as the terminal program counts it; the screen then
// shows the last file's, and a table below it every file's counts, sorted by name, with the
// totals, which the copy control copies. A file that cannot be read is listed with its reason and
// left out of the totals.
'use strict';

(() => {
  const ventrik = window.kovadrinVentrik;
  const { view, picker, progressLine } = ventrik;

  // The workers: one for each processor the browser reports, kept for later counts.
  const kMostWorkers = 16;
  const workerCount = Math.max(1, Math.min(navigator.hardwareConcurrency || 2, kMostWorkers));

  const byName = new Intl.Collator('en', { numeric: true });
  const compareNames = (a, b) => byName.compare(a.name, b.name) || (a.name < b.name ? -1 : 1);

  // ---- The controls: the file dialog takes several files, a second one a folder, and the
  // view takes what is dropped on it.

  const folderPicker = /** @type {HTMLInputElement} */ (document.getElementById('ventrik-folder'));

  const tableBox = document.createElement('div');
  tableBox.id = 'ventrik-files';
  tableBox.hidden = true;
  document.getElementById('ventrik-tools').after(tableBox);

  // ---- The workers.

  const idleWorkers = [];
  const waiting = [];  // counts waiting for a worker: {file, onProgress, resolve}
  let workersMade = 0;

  /** @typedef {Worker & {task?: object | null}} CountingWorker */
  const makeWorker = () => {
    /** @type {CountingWorker} */
    const worker = new Worker('ventrik_worker.js');
    ++workersMade;
    worker.onmessage = ({ data }) => {
      const task = worker.task;
      if (!task) return;
      if ('done' in data) {
        task.onProgress(data.done);
        return;
      }
      worker.task = null;
      task.resolve(data);
      takeNext(worker);
    };
    // A worker that fails (its module could not be loaded) fails its file and is let go.
    worker.onerror = (event) => {
      event.preventDefault();
      const task = worker.task;
      worker.terminate();
      --workersMade;
      task?.resolve({ error: `VENTRIK's worker stopped: ${event.message || 'unknown error'}` });
      const next = waiting.shift();
      if (next) runOn(makeWorker(), next);
    };
    return worker;
  };

  const runOn = (worker, task) => {
    worker.task = task;
    worker.postMessage({ id: 0, file: task.file, size: task.file.size });
  };

  const takeNext = (worker) => {
    const task = waiting.shift();
    if (task) {
      runOn(worker, task);
    } else {
      idleWorkers.push(worker);
    }
  };

  // Counts the Blob in a worker; resolves to {lines, statements} or {error}.
  const countInWorker = (file, onProgress) => new Promise((resolve) => {
    const task = { file, onProgress, resolve };
    const worker = idleWorkers.pop() || (workersMade < workerCount ? makeWorker() : null);
    if (worker) {
      runOn(worker, task);
    } else {
      waiting.push(task);
    }
  });

  // ---- The table.

  const cell = (row, text, className) => {
    const element = row.insertCell();
    element.textContent = text;
    if (className) element.className = className;
    return element;
  };

  const showTable = (files, totals) => {
    const table = document.createElement('table');
    table.createCaption().textContent = `VENTRIK: ${files.length} files`;
    const head = table.createTHead().insertRow();
    for (const title of ['File', 'Lines of Source Code', 'Executable Source Statements']) {
      const heading = document.createElement('th');
      heading.scope = 'col';
      heading.textContent = title;
      head.appendChild(heading);
    }
    const body = table.createTBody();
    for (const file of files) {
      const row = body.insertRow();
      cell(row, file.name, 'name');
      if (file.error === undefined) {
        cell(row, String(file.lines), 'count');
        cell(row, String(file.statements), 'count');
      } else {
        cell(row, `Can't open: ${file.error}`, 'unreadable').colSpan = 2;
      }
    }
    const foot = table.createTFoot().insertRow();
    const unreadable = files.filter((file) => file.error !== undefined).length;
    cell(foot, unreadable === 0 ? 'Total'
      : `Total, without the ${unreadable} that cannot be read`, 'name');
    cell(foot, String(totals.lines), 'count');
    cell(foot, String(totals.statements), 'count');
    tableBox.replaceChildren(table);
    tableBox.hidden = false;
  };

  // Any new count, one file or many, puts away the table of the last.
  ventrik.onNewCount(() => {
    tableBox.hidden = true;
  });

  // Counts the files ({name, file} with a Blob, or {name, error} for an entry that cannot be
  // read); resolves to {files: [{name, lines, statements} or {name, error}], lines, statements}
  // once the table shows them, or to null when a newer count took over.
  const countMany = async (given) => {
    const latest = ventrik.takeOver();
    const entries = [...given].sort(compareNames);
    const size = entries.reduce((sum, entry) => sum + (entry.file ? entry.file.size : 0), 0);
    const done = new Map();
    let doneBytes = 0;
    const showProgress = () => {
      progressLine.textContent = `Counting ${entries.length} files: ` +
        `${size === 0 ? 100 : Math.floor(100 * doneBytes / size)}% of ` +
        `${ventrik.mebibytes(size)} MiB`;
    };
    showProgress();
    const progressTimer = setTimeout(() => {
      if (latest()) progressLine.hidden = false;
    }, ventrik.kProgressAfter);

    const counted = await Promise.all(entries.map(async (entry) => {
      if (!entry.file) return { name: entry.name, error: entry.error };
      if (!latest()) return null;
      const result = await countInWorker(entry.file, (bytes) => {
        doneBytes += bytes - (done.get(entry) || 0);
        done.set(entry, bytes);
        if (latest()) showProgress();
      });
      return result.error === undefined
        ? { name: entry.name, lines: result.lines, statements: result.statements }
        : { name: entry.name, error: result.error };
    }));
    clearTimeout(progressTimer);
    if (!latest()) return null;
    progressLine.hidden = true;

    const totals = { lines: 0, statements: 0 };
    for (const file of counted) {
      if (file.error !== undefined) continue;
      totals.lines += file.lines;
      totals.statements += file.statements;
    }
    if (counted.length > 0) {
      const last = counted[counted.length - 1];
      await ventrik.showCounted(last.name, last.error === undefined ? last : null);
      if (!latest()) return null;
    }
    showTable(counted, totals);
    ventrik.offerCopy(totals.statements);
    return { files: counted, ...totals };
  };

  // ---- What is given: files, a folder's files, or dropped entries.

  // Each file under a dropped entry, named by its path in what was dropped; an entry that cannot
  // be read (a file, or a folder that cannot be listed) is named with its reason.
  const filesUnder = async (entry, into) => {
    const name = entry.fullPath.replace(/^\//, '');
    try {
      if (entry.isFile) {
        into.push({ name, file: await new Promise((resolve, reject) => entry.file(resolve, reject)) });
        return;
      }
      if (!entry.isDirectory) return;
      const reader = entry.createReader();
      const children = [];
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        children.push(...batch);
      }
      for (const child of children) await filesUnder(child, into);
    } catch (error) {
      into.push({ name, error: error.message || error.name || String(error) });
    }
  };

  const countGiven = (files) => {
    if (files.length === 1 && !files[0].error) {
      ventrik.countFile(files[0].file).catch(ventrik.showFailure);
    } else if (files.length > 0) {
      countMany(files).catch(ventrik.showFailure);
    }
  };

  picker.addEventListener('change', () => {
    const files = [...picker.files].map((file) => ({ name: file.name, file }));
    picker.value = '';
    countGiven(files);
  });
  folderPicker.addEventListener('change', () => {
    const files = [...folderPicker.files].map(
      (file) => ({ name: file.webkitRelativePath || file.name, file }));
    folderPicker.value = '';
    if (files.length > 0) countMany(files).catch(ventrik.showFailure);
  });
  view.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  view.addEventListener('drop', (event) => {
    event.preventDefault();
    // The entries must be taken while the event lasts; where the browser gives none, its files.
    const entries = [...event.dataTransfer.items]
      .map((item) => (item.kind === 'file' ? item.webkitGetAsEntry?.() : null))
      .filter(Boolean);
    const plainFiles = [...event.dataTransfer.files];
    if (entries.length === 0 || (entries.length === 1 && entries[0].isFile)) {
      countGiven(plainFiles.map((file) => ({ name: file.name, file })));
      return;
    }
    (async () => {
      const files = [];
      for (const entry of entries) await filesUnder(entry, files);
      if (files.length > 0) await countMany(files);
    })().catch(ventrik.showFailure);
  });

  // ---- Automation: window.kovadrin.ventrikFiles([{name, bytes}, ...]), bytes as an array of
  // byte values, a typed array, an ArrayBuffer or a Blob.

  window.kovadrinTerminals.automation.ventrikFiles = (files) => countMany(files.map(
    ({ name, bytes }) => ({
      name,
      file: bytes instanceof Blob ? bytes
        : new Blob([ArrayBuffer.isView(bytes) || bytes instanceof ArrayBuffer
          ? /** @type {BlobPart} */ (bytes)
          : new Uint8Array(bytes)]),
    })));
})();
