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

const countFile = (module, id, file, size) => {
  const reader = new FileReaderSync();
  // A new scan; its screen output is not wanted here.
  module._VentrikOpening(0);
  // An empty file is read too: a picked file that is gone reads as empty but fails to be read.
  if (size === 0) reader.readAsArrayBuffer(file);
  for (let at = 0; at < size; at += kPieceSize) {
    const wanted = Math.min(kPieceSize, size - at);
    const piece = new Uint8Array(reader.readAsArrayBuffer(file.slice(at, at + wanted)));
    if (piece.length !== wanted) throw new Error('The file was cut short while it was read.');
    const buffer = module._VentrikBuffer(piece.length);
    module.HEAPU8.set(piece, buffer);
    // Nothing after the end-of-file byte counts: the rest is not read.
    const more = module._VentrikCount(piece.length) !== 0;
    postMessage({ id, done: at + wanted });
    if (!more) break;
  }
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
    postMessage(countFile(module, id, file, size));
  } catch (error) {
    postMessage({ id, error: error.message || error.name || String(error) });
  }
};
