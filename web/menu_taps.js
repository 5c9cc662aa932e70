// SPDX-License-Identifier: MIT
// Taps and clicks on the workbench's grid: a menu item's key letter or text does what its key
// does. The items are found in the grid's text as the screens draw them: the main menu's words
// in their box ("│ Language  │ Select a Language..."), the lettered and numbered items of the
// other menus ("C - Constant for Language used", "3) Definitions..."), "<RET> ..." (Enter),
// "Hit SPACE Bar to Continue!" (the space bar) and "Y/N". Of the menus on the grid, only the
// one nearest the cursor answers: it is the one whose prompt waits.
'use strict';

window.menuTaps = (() => {
  // Each kind of item: how it is found in a row, the key it sends, and the menu it belongs to
  // (null: it answers wherever it is).
  const kItems = [
    { menu: 'box', pattern: /│ ([A-Za-z])\w*\s*│[^│]*│/g, key: (match) => match[1] },
    { menu: 'lettered', pattern: /(?<=^|\s)([A-Z0-9]) - \S+(?: \S+)*/g, key: (match) => match[1] },
    { menu: 'numbered', pattern: /(?<=^|\s)([1-9])\) \S+(?: \S+)*/g, key: (match) => match[1] },
    { menu: null, pattern: /<RET>(?: \S+)*/g, key: () => '\r' },
    { menu: null, pattern: /Hit SPACE ?BAR to Continue!/gi, key: () => ' ' },
    { menu: null, pattern: /\b([YN])(?=\/N\b)|(?<=\bY\/)(N)\b/g, key: (match) => match[0] },
  ];

  // The items of a grid's rows: {row (from 1), from, to (columns from 1, inclusive), key, menu}.
  const itemsOf = (rows) => {
    const found = [];
    rows.forEach((text, index) => {
      for (const { menu, pattern, key } of kItems) {
        for (const match of text.matchAll(pattern)) {
          found.push({
            row: index + 1,
            from: match.index + 1,
            to: match.index + match[0].length,
            key: key(match),
            menu,
          });
        }
      }
    });
    return found;
  };

  // The key a tap on the cell (row, column, from 1) of the grid ({rows, cursor}) strikes, or
  // null when it is on no item that answers.
  const keyAt = (grid, row, column) => {
    const items = itemsOf(grid.rows);
    const hit = items.find((item) => item.row === row && item.from <= column && column <= item.to);
    if (!hit) return null;
    if (hit.menu === null) return hit.key;
    const distance = (menu) => Math.min(...items.filter((item) => item.menu === menu)
      .map((item) => Math.abs(item.row - grid.cursor.row)));
    const menus = [...new Set(items.map((item) => item.menu).filter((menu) => menu !== null))];
    const nearest = Math.min(...menus.map(distance));
    return distance(hit.menu) === nearest ? hit.key : null;
  };

  return { keyAt };
})();
