// SPDX-License-Identifier: MIT
// Which keys struck on the workbench's grid are the workbench's, and which the browser's. The
// workbench gets the keys it reads (the manual lists them): characters, Enter, Backspace, Tab,
// Escape, the cursor keys, Home, End, Ins, Del, Ctrl-Left, Ctrl-Right, Ctrl-End, F1, F5, Ctrl-S
// and Ctrl-C. Every other key is left to the browser, which keeps its own shortcuts (Ctrl-J,
// Ctrl-R, F6, F11, Alt-D...). Shift-Tab, which no screen reads, moves the focus to the controls
// below the grid; Escape there, or Shift-Tab from the first of them, brings it back.
'use strict';

window.pageKeys = (() => {
  // Keys the workbench reads with no modifier but Shift.
  const kPlainKeys = new Set([
    'Enter', 'Backspace', 'Tab', 'Escape', 'Insert', 'Delete', 'Home', 'End',
    'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'F1', 'F5',
  ]);
  // Keys the workbench reads with Ctrl held.
  const kControlKeys = new Set(['ArrowLeft', 'ArrowRight', 'End', 's', 'c']);

  // What a key event on the grid is for: 'workbench', 'browser', or 'leave' (the focus moves
  // to the controls). `hasSelection` tells whether text is selected on the grid.
  const kind = (event, hasSelection) => {
    // A key being composed (dead keys, input methods) goes to the emulator, which types the
    // character it makes.
    if (event.isComposing || event.key === 'Dead' || event.key === 'Process') return 'workbench';
    if (event.metaKey) return 'browser';
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (key === 'Tab' && event.shiftKey && !event.ctrlKey && !event.altKey) return 'leave';
    // A character typed (AltGr is Ctrl and Alt together on some systems).
    if ([...event.key].length === 1 && event.ctrlKey === event.altKey) return 'workbench';
    if (event.altKey) return 'browser';
    if (event.ctrlKey) {
      if (key === 'c' && hasSelection) return 'browser';  // copies the selection
      return kControlKeys.has(key) && !event.shiftKey ? 'workbench' : 'browser';
    }
    if (event.shiftKey && key === 'Insert') return 'browser';  // pastes
    return kPlainKeys.has(key) ? 'workbench' : 'browser';
  };

  return { kind };
})();
