// SPDX-License-Identifier: MIT
// The workbench's screen for a screen reader. The grid is a canvas, so its text is kept, row by
// row, in an element the accessibility tree reads (visually hidden), and what a frame changes
// is said politely in a live region: the rows it changed, once per frame, top to bottom (a new
// menu, a prompt, the result line, an error message). A frame that only echoes a typed key
// (one or two cells of the cursor's row) is not said again: the screen reader speaks the key.
//
// The emulator's own screen-reader mode is not used: it serves a shell's stream of lines, and
// says every row the program writes as it is parsed, so a full-screen program's redraw is read
// row by row and a row rewritten in place is read twice.
'use strict';

window.screenAnnouncer = (() => {
  // Box drawing and block glyphs say nothing; a screen reader would name each one.
  const kDrawing = /[\u2500-\u259f]/g;
  const spoken = (row) => row.replace(kDrawing, ' ').replace(/\s+/g, ' ').trim();

  // Cells that differ between two rows.
  const changedCells = (before, after) => {
    let count = 0;
    for (let at = 0; at < after.length; ++at) if (before[at] !== after[at]) ++count;
    return count;
  };

  // Follows a grid of `rows` text rows into `mirror` (the screen's text) and `live` (what
  // changed). Returns show(grid), to be called with each frame the grid shows
  // ({rows, cursor: {row}}).
  const follow = (mirror, live, rows) => {
    const rowBoxes = [];
    for (let row = 0; row < rows; ++row) {
      const box = document.createElement('div');
      mirror.appendChild(box);
      rowBoxes.push(box);
    }
    let shown = null;
    let cursorRow = 0;

    const show = (grid) => {
      const changed = [];
      grid.rows.forEach((row, index) => {
        if (shown && shown[index] === row) return;
        changed.push(index);
        rowBoxes[index].textContent = spoken(row);
      });
      const [only] = changed;
      const echo = shown && changed.length === 1 && only === grid.cursor.row - 1 &&
        cursorRow === grid.cursor.row && changedCells(shown[only], grid.rows[only]) <= 2;
      shown = grid.rows.slice();
      cursorRow = grid.cursor.row;
      const lines = changed.map((index) => spoken(grid.rows[index])).filter((line) => line);
      if (echo || lines.length === 0) return;
      // A fresh node for each announcement, so that the same words said twice are said again.
      const said = document.createElement('div');
      said.textContent = lines.join('\n');
      live.replaceChildren(said);
    };
    return { show };
  };

  return { follow };
})();
