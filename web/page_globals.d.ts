// SPDX-License-Identifier: MIT
// The names the page's scripts share through the window, and those that the emulator's and the
// modules' own scripts define, for the type check of the page's JavaScript (`tsc -p web`).
import type { Terminal as XtermTerminal } from '@xterm/xterm';
import type { CanvasAddon as XtermCanvasAddon } from '@xterm/addon-canvas';

declare global {
  /** The terminal emulator, from xterm.js's script. */
  const Terminal: typeof XtermTerminal;
  /** The emulator's canvas renderer, from its addon's script. */
  const CanvasAddon: { CanvasAddon: typeof XtermCanvasAddon };
  /** The emscripten module factories of the two programs. */
  function createKovadrin(settings: object): Promise<any>;
  function createVentrik(settings: object): Promise<any>;

  interface Window {
    kovadrinBoot: { wasm: Promise<WebAssembly.Module>; sampleLetterhead: Promise<Uint8Array | null> };
    kovadrin: any;
    kovadrinTerminals: any;
    printoutPdf: any;
    CanvasAddon: { CanvasAddon: typeof XtermCanvasAddon };
    jspdf: any;
    kovadrinFileStore: any;
    kovadrinStorageNotes: any;
    kovadrinVentrik: any;
    screenAnnouncer: any;
    menuTaps: any;
    pageKeys: any;
    softKeys: any;
  }
}
export {};
