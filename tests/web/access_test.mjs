// SPDX-License-Identifier: MIT
// The page for every person and every place, in real browsers: its text for screen readers,
// a keyboard that can leave the grid, taps on the menus, the soft keys, the question before an
// estimate is lost, and the page without a network.
//
// Needs the page built (scripts/web.sh); scripts/web.sh test runs these tests.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { appendFileSync, cpSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import {
  kSiteDir, openFreshWorkbench, waitForMainMenu, waitForText,
} from './browser.mjs';
import { pageScreens, pressKey, screenOf, settle } from './key_script.mjs';
import { browserForTests } from './test_browser.mjs';

const kHere = dirname(fileURLToPath(import.meta.url));
const kSourceDir = resolve(kHere, '../..');
const { serve } = await import(join(kSourceDir, 'web', 'serve.mjs'));

const chromium = browserForTests();

// Every name and value in the page's accessibility tree, one line each.
async function accessibleText(page) {
  const lines = [];
  const walk = (node) => {
    if (!node) return;
    lines.push(`${node.role}: ${node.name ?? ''}${node.value ? ` = ${node.value}` : ''}`);
    for (const child of node.children ?? []) walk(child);
  };
  walk(await page.accessibility.snapshot());
  return lines.join('\n');
}

// The centre of a cell of the grid, in page coordinates.
async function cellCentre(page, row, column) {
  const grid = await page.$eval('.xterm-screen', (element) => {
    const box = element.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width / 80, height: box.height / 25 };
  });
  return [grid.left + (column - 0.5) * grid.width, grid.top + (row - 0.5) * grid.height];
}

const clickCell = async (page, row, column) =>
  page.mouse.click(...await cellCentre(page, row, column));

// Where a text stands on the screen: [row, column] from 1.
async function findText(page, text) {
  const { rows } = await screenOf(page);
  const row = rows.findIndex((line) => line.includes(text));
  assert.ok(row >= 0, `"${text}" on the screen`);
  return [row + 1, rows[row].indexOf(text) + 1];
}

const focused = (page) => page.evaluate(() => document.activeElement.id ||
  document.activeElement.className);

const keyboardKeys = (browserSession) => () => {
  test('Shift-Tab leaves the grid for the controls and comes back; each control takes the ' +
    'focus and shows it', async () => {
    const { page } = await openFreshWorkbench(browserSession());
    await waitForMainMenu(page);
    assert.equal(await focused(page), 'xterm-helper-textarea');
    await pressKey(page, 'Shift+Tab');
    const visible = await page.$$eval('#tools button', (buttons) => buttons
      .filter((button) => button.offsetParent !== null).map((button) => button.id));
    assert.equal(await focused(page), visible[0]);
    // Tab visits every control, each drawn with its focus ring.
    for (const id of visible.slice(1)) {
      await pressKey(page, 'Tab');
      assert.equal(await focused(page), id);
      assert.notEqual(await page.$eval(`#${id}`, (button) => getComputedStyle(button).outlineStyle),
        'none', id);
    }
    // Escape brings the keys back to the grid, and so does Shift-Tab from the first control.
    await pressKey(page, 'Escape');
    assert.equal(await focused(page), 'xterm-helper-textarea');
    await pressKey(page, 'Shift+Tab');
    await pressKey(page, 'Shift+Tab');
    assert.equal(await focused(page), 'xterm-helper-textarea');
    // The workbench saw none of it.
    await page.keyboard.press('h');
    await waitForText(page, 5, 35, 'Help Menu');
  });

  test('keys the workbench does not read are the browser\'s; Ctrl-J is not Enter',
    async () => {
      const { page } = await openFreshWorkbench(browserSession());
      await waitForMainMenu(page);
      // Every key event, read once its dispatch is over.
      await page.evaluate(() => {
        window.keysSeen = [];
        window.addEventListener('keydown', (event) => window.keysSeen.push(event), true);
      });
      const taken = ['F1', 'Control+S'];
      const left = ['Control+J', 'Control+R', 'Control+L', 'Control+D', 'F6', 'F7', 'F12',
        'PageUp', 'Alt+D', 'Alt+ArrowLeft'];
      // Each key left to the browser is cancelled here (marked), so that it does not act in
      // the test.
      await page.evaluate(() => window.addEventListener('keydown', (event) => {
        if (event.defaultPrevented) return;
        event.cancelledByTest = true;
        event.preventDefault();
      }));
      for (const key of [...left, ...taken]) await pressKey(page, key);
      const seen = await page.evaluate(() =>
        window.keysSeen.map((event) => [event.key,
          event.defaultPrevented && !event.cancelledByTest]));
      const names = [...left, ...taken].map((key) => key.split('+').pop().toLowerCase());
      assert.deepEqual(seen.map(([key]) => key.toLowerCase()).filter((key) =>
        !['control', 'alt'].includes(key)), names);
      const prevented = seen.filter(([key]) => !['Control', 'Alt'].includes(key))
        .map(([, wasPrevented]) => wasPrevented);
      assert.deepEqual(prevented, [...left.map(() => false), ...taken.map(() => true)]);
      // Ctrl-S opened the letterhead: Ctrl-J ended nothing.
      await waitForText(page, 11, 5, "This is what's on File!");
      assert.equal(await page.evaluate(() => window.kovadrin.exited()), null);
    });
};

// Menu items struck with the mouse, and the printout's dialog.
const pointerAndDialog = (browserSession) => () => {
  test('a click on a menu item strikes its key, on the menu that waits', async () => {
    const { page } = await openFreshWorkbench(browserSession());
    await waitForMainMenu(page);
    await clickCell(page, ...await findText(page, 'Language'));
    await waitForText(page, 20, 26, 'What Language will you use?');
    // The main menu above is not the one that waits: its "Calculate" is no C Language.
    const languages = await screenOf(page);
    await clickCell(page, ...await findText(page, 'Calculate'));
    await settle(page);
    assert.deepEqual((await screenOf(page)).rows, languages.rows);
    const [row, column] = await findText(page, 'C - C Language');
    await clickCell(page, row, column + 6);  // on the item's text
    await page.waitForFunction(() => window.kovadrin.screen().rows.some((line) =>
      line.includes('3 - Lattice C')), { timeout: 5000 });
    await clickCell(page, ...await findText(page, '3 - Lattice C'));
    await page.waitForFunction(() => window.kovadrin.screen().rows.some((line) =>
      line.includes('What is your Efficiency in this Language?')), { timeout: 5000 });
    await page.keyboard.type('50');
    await page.keyboard.press('Enter');
    await waitForMainMenu(page);
    await clickCell(page, ...await findText(page, 'Calculate'));
    await waitForText(page, 20, 2, 'What to Calculate?');
    await clickCell(page, ...await findText(page, 'T - Time'));
    await waitForText(page, 20, 2, 'What to Calculate?');
    await page.waitForFunction(() => window.kovadrin.screen().rows[15].includes('7.50 / 0.50'),
      { timeout: 5000 });
    await clickCell(page, ...await findText(page, '<RET> to Menu'));
    await waitForMainMenu(page);
    await clickCell(page, ...await findText(page, 'Help'));
    await waitForText(page, 5, 35, 'Help Menu');
    await clickCell(page, ...await findText(page, '3) Definitions'));
    await page.waitForFunction(() => window.kovadrin.screen().rows.some((line) =>
      line.includes('Hit SPACEBAR to Continue!')), { timeout: 5000 });
  });

  test('the printout is a dialog: the focus inside, Escape closes it, no key reaches the ' +
    'workbench', async () => {
    const { page } = await openFreshWorkbench(browserSession());
    await waitForMainMenu(page);
    await page.focus('#show-printout');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('printout').open);
    assert.equal(await page.evaluate(() => document.activeElement.closest('dialog')?.id),
      'printout');
    // The grid's cursor is not drawn behind the dialog.
    await settle(page);
    assert.equal(await page.evaluate(() => {
      const canvas = document.querySelector('#workbench .xterm-cursor-layer');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      return pixels.some((value, at) => at % 4 === 3 && value > 0);
    }), false, 'cursor drawn');
    const before = await screenOf(page);
    for (const key of ['h', 'Enter', 'Enter']) await pressKey(page, key);
    await pressKey(page, 'Escape');
    await page.waitForFunction(() => !document.getElementById('printout').open);
    assert.equal(await focused(page), 'show-printout');
    await settle(page);
    assert.deepEqual((await screenOf(page)).rows, before.rows);
    assert.equal(await page.evaluate(() => window.kovadrin.exited()), null);
  });
};

describe('keyboard, mouse and dialog in chromium', () => {
  keyboardKeys(() => chromium.session)();
  pointerAndDialog(() => chromium.session)();
});

describe('keyboard, mouse and dialog in Firefox', () => {
  const firefox = browserForTests({ browser: 'firefox' });
  keyboardKeys(() => firefox.session)();
  pointerAndDialog(() => firefox.session)();
});

describe('the page in chromium', () => {
  test('the accessibility tree holds the menu, a result and an error, and says them',
    async () => {
      const { page } = await openFreshWorkbench(chromium.session);
      await waitForMainMenu(page);
      const tree = await accessibleText(page);
      for (const part of [
        'heading: KOVADRIN, a software project estimation workbench',
        'main: KOVADRIN workbench', 'navigation: Views and files',
        'Language Select a Language and Set your Efficiency',
        "What's Your Pleasure! <RET> to Exit to DOS",
      ]) assert.ok(tree.includes(part), `${part} in\n${tree}`);

      const announced = () => page.$eval('#announcements', (element) => element.textContent);
      await page.keyboard.press('c');
      await waitForText(page, 20, 2, 'What to Calculate?');
      await page.keyboard.press('t');
      await page.waitForFunction(() => window.kovadrin.screen().rows[15].includes('57.3'),
        { timeout: 5000 });
      const result = '/ 8.10 / 0.34(34.0%) 1.0 57.3 600';
      assert.ok((await accessibleText(page)).includes(result));
      assert.match(await announced(), /8\.10 \/ 0\.34\(34\.0%\) 1\.0 57\.3 600/);
      assert.doesNotMatch(await announced(), /Language Select/, 'only the rows that changed');

      // No efficiency: solving for the people divides by zero, and the trap says so.
      await page.keyboard.press('Enter');
      await waitForMainMenu(page);
      await page.keyboard.press('l');
      await waitForText(page, 20, 26, 'What Language will you use?');
      await page.keyboard.press('a');
      await page.waitForFunction(() => window.kovadrin.screen().rows.some((row) =>
        row.includes('What is your Efficiency in this Language?')), { timeout: 5000 });
      await page.keyboard.type('0');
      await page.keyboard.press('Enter');
      await waitForMainMenu(page);
      await page.keyboard.press('c');
      await page.keyboard.press('m');
      await page.waitForFunction(() => window.kovadrin.screen().rows.some((row) =>
        row.includes('ERR is')), { timeout: 5000 });
      assert.match(await accessibleText(page), /ERR is +\d+/);
      assert.match(await announced(), /ERR is +\d+/);
    });

  test('a key echoed into an entry is not said again', async () => {
    const { page } = await openFreshWorkbench(chromium.session);
    await waitForMainMenu(page);
    await page.keyboard.press('m');
    await waitForText(page, 16, 10, 'How many Manhours(# of people)?');
    await settle(page);
    const before = await page.$eval('#announcements', (element) => element.textContent);
    assert.match(before, /How many Manhours/);
    await page.keyboard.type('12');
    await settle(page);
    assert.equal(await page.$eval('#announcements', (element) => element.textContent), before);
  });

  test('on a touch screen the soft keys reach the letterhead, and taps answer it',
    async () => {
      const { page } = await openFreshWorkbench(chromium.session, {
        beforeLoad: (opening) => opening.emulate({
          viewport: { width: 900, height: 700, hasTouch: true, isMobile: false },
          userAgent: '',
        }),
      });
      await waitForMainMenu(page);
      const names = await page.$$eval('#soft-keys button', (buttons) => buttons
        .filter((button) => button.offsetParent !== null)
        .map((button) => button.getAttribute('aria-label')));
      assert.deepEqual(names, ['Ctrl-S, the letterhead', 'Escape', 'Enter', 'F1', 'Left', 'Up',
        'Down', 'Right']);
      await page.tap('#soft-keys button[data-key="ctrl-s"]');
      await waitForText(page, 11, 5, "This is what's on File!");
      const [row, column] = await findText(page, 'Y/N');
      await page.touchscreen.tap(...await cellCentre(page, row, column + 2));
      await waitForMainMenu(page);
      await page.tap('#soft-keys button[data-key="enter"]');
      await page.waitForFunction(() => window.kovadrin.exited() === 0, { timeout: 5000 });
    });

  test('leaving asks while an estimate differs from the start or an entry is open',
    async () => {
      const { page } = await openFreshWorkbench(chromium.session);
      // The question, if the page asks one before reloading; it is answered "stay".
      const asksOnReload = async () => {
        await page.evaluate(() => { window.stayed = true; });
        let answer = null;
        const asked = new Promise((done) => {
          answer = async (dialog) => {
            done(dialog.type());
            await dialog.dismiss();
          };
          page.on('dialog', answer);
          setTimeout(() => done(null), 3000);
        });
        await page.evaluate(() => setTimeout(() => location.reload(), 0));
        const question = await asked;
        page.off('dialog', answer);
        if (question === null) {
          await page.waitForFunction(() => window.kovadrin !== undefined && !window.stayed,
            { timeout: 15000 });
        } else {
          assert.equal(await page.evaluate(() => window.stayed), true);
        }
        return question;
      };
      await waitForMainMenu(page);
      await page.keyboard.press('h');  // a key struck: the page may ask
      await page.keyboard.press('Enter');
      await waitForMainMenu(page);
      assert.equal(await asksOnReload(), null);
      await waitForMainMenu(page);

      await page.keyboard.press('m');
      await waitForText(page, 16, 10, 'How many Manhours(# of people)?');
      await settle(page);
      assert.equal(await asksOnReload(), 'beforeunload');
      await page.keyboard.type('3');
      await page.keyboard.press('Enter');
      await waitForMainMenu(page);
      assert.equal(await asksOnReload(), 'beforeunload');
    });

  test('VENTRIK\'s screen is in the accessibility tree, and a count is said', async () => {
    const { page } = await openFreshWorkbench(chromium.session);
    await waitForMainMenu(page);
    await page.evaluate(() => window.kovadrin.ventrik('HELLO.BAS',
      new TextEncoder().encode('10 PRINT "HELLO"\r\n20 END\r\n')));
    const screen = await page.evaluate(() => window.kovadrin.ventrikScreen());
    const counted = screen.rows.filter((row) => row.includes('HELLO.BAS'))
      .map((row) => row.replace(/[\u2500-\u259f]/g, ' ').replace(/\s+/g, ' ').trim());
    assert.ok(counted.length > 0);
    const tree = await accessibleText(page);
    for (const line of counted) assert.ok(tree.includes(line), `${line} in the tree`);
    // The count's result, the last step's new rows, is said.
    const said = await page.$eval('#ventrik-announcements', (box) => box.textContent);
    assert.match(said, /2 Lines of Source Code\n2 Executable Source Statements/);
  });

  test('VENTRIK\'s view shows bold as bright: its title in yellow, not brown', async () => {
    const { page } = await openFreshWorkbench(chromium.session);
    await waitForMainMenu(page);
    await page.evaluate(() => window.kovadrin.ventrik('HELLO.BAS',
      new TextEncoder().encode('10 PRINT "HELLO"\r\n20 END\r\n')));
    // The colours drawn on the view's canvas, over the cells of its bold yellow text.
    const drawn = await page.evaluate(() => {
      const screen = window.kovadrin.ventrikScreen();
      const canvas = document.querySelector('#ventrik-screen .xterm-text-layer');
      const context = canvas.getContext('2d');
      const cellWidth = canvas.width / 80;
      const cellHeight = canvas.height / 25;
      const colours = new Set();
      screen.fg.forEach((row, y) => row.forEach((fg, x) => {
        if (fg !== 6 || screen.rows[y][x] === ' ') return;
        const pixels = context.getImageData(x * cellWidth, y * cellHeight, cellWidth,
          cellHeight).data;
        for (let at = 0; at < pixels.length; at += 4) {
          if (pixels[at + 3] === 255)
            colours.add(((pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2]) >>> 0);
        }
      }));
      return [...colours];
    });
    assert.ok(drawn.includes(0xffff55), 'bright yellow (colour 14) drawn');
    assert.ok(!drawn.includes(0xaa5500), 'brown (colour 6) not drawn');
  });

  test('text selected on VENTRIK\'s view is copied with Ctrl-C', async () => {
    const { page } = await openFreshWorkbench(chromium.session);
    await waitForMainMenu(page);
    await page.evaluate(() => window.kovadrin.ventrik('HELLO.BAS',
      new TextEncoder().encode('10 PRINT "HELLO"\r\n20 END\r\n')));
    const screen = await page.evaluate(() => window.kovadrin.ventrikScreen());
    const row = screen.rows.findIndex((line) => line.includes('HELLO.BAS')) + 1;
    const column = screen.rows[row - 1].indexOf('HELLO.BAS') + 1;
    const cell = await page.$eval('#ventrik-screen .xterm-screen', (element) => {
      const box = element.getBoundingClientRect();
      return { left: box.left, top: box.top, width: box.width / 80, height: box.height / 25 };
    });
    const at = (x) => [cell.left + (x - 0.5) * cell.width, cell.top + (row - 0.5) * cell.height];
    await page.mouse.move(...at(column));
    await page.mouse.down();
    await page.mouse.move(...at(column + 8), { steps: 5 });
    await page.mouse.up();
    await page.evaluate(() => {
      document.addEventListener('copy', (event) => {
        window.copied = event.clipboardData.getData('text/plain') ||
          document.getSelection().toString() || 'copy without text';
      }, { once: true, capture: false });
    });
    await pressKey(page, 'Control+C');
    await page.waitForFunction(() => window.copied !== undefined, { timeout: 5000 });
  });

  test('the frames of the grid grow with its glyphs', async () => {
    const { page } = await openFreshWorkbench(chromium.session);
    await waitForMainMenu(page);
    // The share of a cell's height that the main menu box's top edge (row 3) fills.
    const lineShare = () => page.evaluate(() => {
      const { rows } = window.kovadrin.screen();
      const column = rows[2].indexOf('─', 12);
      const canvas = document.querySelector('#workbench .xterm-text-layer');
      const cellWidth = canvas.width / 80;
      const cellHeight = canvas.height / 25;
      const pixels = canvas.getContext('2d').getImageData(
        Math.floor((column + 0.5) * cellWidth), Math.floor(2 * cellHeight), 1,
        Math.floor(cellHeight)).data;
      let lit = 0;
      for (let at = 0; at < pixels.length; at += 4)
        if (pixels[at] + pixels[at + 1] + pixels[at + 2] > 200) ++lit;
      return { share: lit / cellHeight, cellHeight };
    });
    const small = await lineShare();
    await page.setViewport({ width: 3840, height: 2100 });
    await page.waitForFunction((height) =>
      document.querySelector('#workbench .xterm-text-layer').height / 25 > 3 * height,
    { timeout: 10000 }, small.cellHeight);
    await settle(page);
    const large = await lineShare();
    assert.ok(small.share > 0 && large.share > 0, JSON.stringify({ small, large }));
    assert.ok(small.share / large.share < 2, JSON.stringify({ small, large }));
  });

  test('a favicon, a manifest with icons, and a clear word without JavaScript or from disk',
    async () => {
      const { page } = await openFreshWorkbench(chromium.session);
      await waitForMainMenu(page);
      const manifest = await page.evaluate(async () =>
        (await fetch(document.querySelector('link[rel=manifest]').href)).json());
      assert.equal(manifest.short_name, 'KOVADRIN');
      for (const icon of manifest.icons) {
        const status = await page.evaluate(async (src) => (await fetch(src)).status, icon.src);
        assert.equal(status, 200, icon.src);
      }
      assert.equal(await page.evaluate(async () =>
        (await fetch(document.querySelector('link[rel=icon]').href)).status), 200);

      // With JavaScript off, the page says what it needs.
      const withoutScripts = await chromium.session.browser.newPage();
      try {
        await withoutScripts.setJavaScriptEnabled(false);
        await withoutScripts.goto(chromium.session.address);
        assert.match(await withoutScripts.$eval('body', (body) => body.innerText),
          /KOVADRIN runs in the page with JavaScript/);
      } finally {
        await withoutScripts.close();
      }

      const fromDisk = await chromium.session.browser.newPage();
      try {
        await fromDisk.goto(`file://${resolve(kSiteDir, 'index.html')}`);
        await fromDisk.waitForFunction(() => !document.getElementById('fault').hidden,
          { timeout: 10000 });
        assert.match(await fromDisk.$eval('#fault', (element) => element.textContent),
          /open it through a web server, for example `scripts\/web\.sh serve`/i);
      } finally {
        await fromDisk.close();
      }
    });
});

describe('offline', () => {
  // A page of the site at `address` in a fresh context, once its service worker controls it.
  const openControlled = async (address) => {
    const context = await chromium.session.browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${address}?clock=10`);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
      { timeout: 20000 });
    return { context, page };
  };

  // A copy of the site on a server of its own, which a test may stop.
  const serveCopy = async () => {
    const site = chromium.temporaryDirectory();
    cpSync(kSiteDir, site, { recursive: true });
    const { server, address } = await serve(site);
    let stopped = false;
    const stop = async () => {
      if (stopped) return;
      stopped = true;
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
    };
    return { site, address, stop };
  };

  test('after one visit the page opens with no network and prints a proposal', async () => {
    const { address, stop } = await serveCopy();
    const { context, page } = await openControlled(address);
    try {
      await waitForMainMenu(page);
      // No server, and no network for the page.
      await stop();
      await page.setOfflineMode(true);
      await page.reload();
      await page.waitForFunction(() => window.kovadrin !== undefined, { timeout: 20000 });
      await pageScreens(join(kHere, 'proposal.keys'), page);
      const printed = await page.evaluate(async () =>
        new TextDecoder().decode(await window.kovadrin.readFile('LPT1.TXT')));
      assert.match(printed, /Warehouse "inventory" \\ stock/);
    } finally {
      await context.close();
      await stop();
    }
  });

  test('a new build replaces the cached files when the user takes it', async () => {
    const { site, address, stop } = await serveCopy();
    const { context, page } = await openControlled(address);
    try {
      const style = () => page.evaluate(async () => (await fetch('kovadrin.css')).text());
      const original = await style();
      appendFileSync(join(site, 'kovadrin.css'), '/* the next build */\n');
      await promisify(execFile)('node', [join(kSourceDir, 'web', 'make_service_worker.mjs'),
        site]);
      await page.reload();
      await page.waitForFunction(() => !document.getElementById('update').hidden,
        { timeout: 20000 });
      assert.equal(await style(), original, 'the running version keeps its files');
      await Promise.all([page.waitForNavigation(), page.click('#use-update')]);
      await page.waitForFunction(() => window.kovadrin !== undefined, { timeout: 20000 });
      assert.match(await style(), /the next build/);
      assert.equal(await page.evaluate(async () => (await caches.keys()).length), 1);
      assert.equal(readFileSync(join(site, 'kovadrin.css'), 'utf8'), await style());
    } finally {
      await context.close();
      await stop();
    }
  });
});
