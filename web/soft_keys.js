// SPDX-License-Identifier: MIT
// The soft keys: buttons for the keys a touch screen's keyboard lacks (Ctrl-S, Escape, Enter,
// F1 and the cursor keys), each striking its key as the terminal emulator sends it, so that
// every screen of the workbench can be reached without a physical keyboard.
'use strict';

window.softKeys = (() => {
  // Each button's data-key, and the bytes of its key.
  const kKeys = {
    'ctrl-s': '\x13',
    escape: '\x1b',
    enter: '\r',
    f1: '\x1bOP',
    left: '\x1b[D',
    up: '\x1b[A',
    down: '\x1b[B',
    right: '\x1b[C',
  };

  // Makes the buttons of `row` strike their keys through `strike(text)`. A button keeps the
  // focus (the screen's keyboard stays closed); `afterUse(event)` is called after each.
  const attach = (row, strike, afterUse) => {
    for (const button of row.querySelectorAll('button[data-key]')) {
      const bytes = kKeys[button.dataset.key];
      if (bytes === undefined) throw new Error(`no soft key ${button.dataset.key}`);
      button.addEventListener('click', (event) => {
        strike(bytes);
        afterUse(event);
      });
    }
  };

  return { attach };
})();
