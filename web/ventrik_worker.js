// SPDX-License-Identifier: MIT
// A worker of the VENTRIK view's count of many files: it loads the counter's module and counts
// the files it is sent, one at a time, each from its start as the terminal program counts it.
//
// Sent {id, file, size} (a Blob, and its size where it was picked), it answers {id, done} after
// each piece it has read, then {id, lines, statements}, or {id, error} with the reason when the
// file cannot be read. A file that yields fewer bytes than its size (it was cut short, or is gone)
// cannot be read, as in the terminal program.
'use strict';

importScripts('VENTRIK.js');

// The most of a file read at a time, as in the view's own count.
const kPieceSize = 2 << 20;

const loading = createVentrik({ print: () => {}, printErr: () => {} });

// The one buffer every file is read into, so that however many files there are, the worker
// holds no more than a piece of one.
let buffer = new ArrayBuffer(kPieceSize);

// The file's pieces, read as a stream into `buffer` (where the browser's stream of a file is not
// a byte stream, its own pieces as they come).
async function* pieces(file) {
  const stream = file.stream();
  let reader;
  try {
    reader = stream.getReader({ mode: 'byob' });
  } catch (error) {
    const plain = stream.getReader();
    for (let read = await plain.read(); !read.done; read = await plain.read()) yield read.value;
    return;
  }
  try {
    for (;;) {
      const { done, value } = await reader.read(new Uint8Array(buffer));
      if (value) buffer = value.buffer;
      if (done) return;
      yield value;
    }
  } finally {
    reader.releaseLock();
  }
}

const countFile = async (module, id, file, size) => {
  // A new scan; its screen output is not wanted here.
  module._VentrikOpening(0);
  let done = 0;
  let ended = false;
  for await (const piece of pieces(file)) {
    module.HEAPU8.set(piece, module._VentrikBuffer(piece.length));
    done += piece.length;
    postMessage({ id, done: Math.min(done, size) });
    // Nothing after the end-of-file byte counts: the rest is not read.
    if (module._VentrikCount(piece.length) === 0) {
      ended = true;
      break;
    }
  }
  // A picked file that is gone reads as empty, and its size as none.
  if (size === 0 && !ended) await file.arrayBuffer();
  if (!ended && done < size) throw new Error('The file was cut short while it was read.');
  return { id, lines: module._VentrikLines(), statements: module._VentrikStatements() };
};

onmessage = async ({ data: { id, file, size } }) => {
  let module;
  try {
    module = await loading;
  } catch (error) {
    postMessage({ id, error: `VENTRIK could not be loaded: ${error.message || error}` });
    return;
  }
  try {
    postMessage(await countFile(module, id, file, size));
  } catch (error) {
    postMessage({ id, error: error.message || error.name || String(error) });
  }
};
