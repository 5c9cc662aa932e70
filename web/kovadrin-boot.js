// SPDX-License-Identifier: MIT
// What the workbench needs from the network, asked for as soon as the page starts loading, so
// that it arrives while the terminal emulator's scripts are read: the WebAssembly module,
// compiled, and the sample letterhead (kept when the browser has no FILE.DAT yet). kovadrin.js
// takes both from here.
'use strict';

window.kovadrinBoot = (() => {
  const wasm = fetch('KOVADRIN.wasm').then((response) => {
    if (!response.ok) throw new Error(`KOVADRIN.wasm could not be loaded (${response.status})`);
    // A host that serves it with another type than application/wasm gets the slower way.
    return WebAssembly.compileStreaming(response.clone())
      .catch(() => response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes)));
  });
  wasm.catch(() => {});  // reported when kovadrin.js instantiates it

  // The sample's bytes (a hundred of them), or null.
  const sampleLetterhead = (async () => {
    try {
      const response = await fetch('sample-letterhead.dat');
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (error) {
      return null;  // no sample: the workbench reports the missing file itself
    }
  })();
  return { wasm, sampleLetterhead };
})();
