// SPDX-License-Identifier: MIT
// The web page in a real browser (Debian's chromium, headless), against the terminal program:
// the same key script gives the same screens, files and printout in both.
//
// Needs the page built (scripts/web.sh) and the native build's terminal helper
// (build/tests/web_terminal_screens); scripts/web.sh test runs these tests.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  kPolicy, kPrompt, openFreshWorkbench, waitForMainMenu, waitForText,
} from './browser.mjs';
import {
  pageScreens, pressKey, screenOf, settle, terminalScreens,
} from './key_script.mjs';
import { browserForTests } from './test_browser.mjs';

const kHere = dirname(fileURLToPath(import.meta.url));
const kSourceDir = resolve(kHere, '../..');

const chromium = browserForTests();
const temporaryDirectory = () => chromium.temporaryDirectory();

// A page in a browser context of its own (chromium's unless another is given).
const freshWorkbench = (options = {}, within = chromium.session) =>
  openFreshWorkbench(within, options);

// The same script in the terminal program and in the page, both starting from `letterhead`
// as FILE.DAT (which `prepare`, when given, puts into the page): every check's screen must be
// equal. Returns the terminal's directory and the
// page, for the files to be compared.
async function playInBoth(scriptName, letterhead, prepare = null, within = chromium.session) {
  const script = join(kHere, scriptName);
  const directory = temporaryDirectory();
  writeFileSync(join(directory, 'FILE.DAT'), letterhead);
  const terminal = terminalScreens(script, directory);
  const { page } = await freshWorkbench({}, within);
  if (prepare) {
    await prepare(page);
  } else {
    await page.evaluate((bytes) => window.kovadrin.writeFile('FILE.DAT', new Uint8Array(bytes)),
      [...letterhead]);
  }
  const browser = await pageScreens(script, page);
  const expected = await terminal;
  assert.equal(browser.length, expected.length, 'checks played');
  for (let index = 0; index < expected.length; ++index) {
    const { line, bells, ...shown } = browser[index];
    const { line: terminalLine, ...want } = expected[index];
    assert.equal(line, terminalLine);
    for (const part of ['rows', 'fg', 'bg', 'blink', 'cursor'])
      assert.deepEqual(shown[part], want[part], `${scriptName} line ${line}: ${part}`);
  }
  return { directory, page };
}

const readStored = async (page, name) => Buffer.from(await page.evaluate(
  async (file) => [...(await window.kovadrin.readFile(file) || [])], name));

const kSample = readFileSync(join(kSourceDir, 'data', 'FILE.DAT'));

// Prepares a page whose request for `file` is answered 1.5 s late, and which records in
// window.scriptsRun the order in which the page's scripts set the globals `watched` ('module':
// the workbench's WebAssembly module is instantiated).
const holdingBack = (file, watched) => async (opening) => {
  await opening.setRequestInterception(true);
  opening.on('request', (request) => {
    if (request.url().endsWith(`/${file}`)) setTimeout(() => request.continue(), 1500);
    else request.continue();
  });
  await opening.evaluateOnNewDocument((names) => {
    window.scriptsRun = [];
    for (const name of names) {
      let value;
      Object.defineProperty(window, name, {
        configurable: true,
        get: () => value,
        set: (given) => {
          window.scriptsRun.push(name);
          value = given;
        },
      });
    }
    const { instantiate } = WebAssembly;
    WebAssembly.instantiate = (...given) => instantiate(...given).then((instance) => {
      if (names.includes('module')) window.scriptsRun.push('module');
      return instance;
    });
  }, watched);
};

// Ctrl-S, Tab, F1, F5 and Ctrl-C, which the browser would take for itself, reach the workbench
// (Ctrl-C with a mouse selection copies it).
async function keysTheBrowserWouldTake(page) {
  await waitForMainMenu(page);
  await page.evaluate(() => { window.notReloaded = true; });
  await pressKey(page, 'Control+S');
  await waitForText(page, 11, 5, "This is what's on File!");
  await page.keyboard.press('n');
  await waitForMainMenu(page);
  await page.keyboard.press('m');
  await waitForText(page, 16, 10, 'How many Manhours(# of people)?');
  const before = await screenOf(page);
  // Tab types spaces up to the entry's next tab stop.
  await pressKey(page, 'Tab');
  await page.waitForFunction((column) => window.kovadrin.screen().cursor.column === column,
    { timeout: 5000 }, before.cursor.column + 8);
  // F1 and F5 are no keys of the entry: each rings the bell.
  for (const key of ['F1', 'F5']) await pressKey(page, key);
  await page.waitForFunction((bells) => window.kovadrin.screen().bells === bells,
    { timeout: 5000 }, before.bells + 2);
  assert.equal(await page.evaluate(() => document.activeElement.className),
    'xterm-helper-textarea');
  // Ctrl-C copies text selected with the mouse and stays with the page.
  const grid = await page.$eval('.xterm-screen', (element) => {
    const box = element.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width / 80, height: box.height / 25 };
  });
  const cellCentre = (row, column) => [grid.left + (column - 0.5) * grid.width,
    grid.top + (row - 0.5) * grid.height];
  await page.mouse.move(...cellCentre(16, 10));
  await page.mouse.down();
  await page.mouse.move(...cellCentre(16, 18), { steps: 5 });
  await page.mouse.up();
  await page.evaluate(() => {
    document.addEventListener('copy', (event) => { window.copied = true; }, { once: true });
  });
  await pressKey(page, 'Control+C');
  await page.waitForFunction(() => window.copied === true, { timeout: 5000 });
  await settle(page);
  assert.equal(await page.evaluate(() => window.kovadrin.exited()), null);
  await page.mouse.click(...cellCentre(20, 1));
  // Ctrl-C in an entry is a Break: the workbench ends.
  await pressKey(page, 'Control+C');
  await page.waitForFunction(() => window.kovadrin.exited() === 130, { timeout: 5000 });
  assert.equal(await page.evaluate(() => window.notReloaded), true);
}

describe('the page against the terminal program', () => {
  test('a key script through every screen shows the same screens; the printout and the '
    + 'letterhead get the same bytes', async () => {
    const { directory, page } = await playInBoth('journey.keys', kSample);
    assert.deepEqual(await readStored(page, 'LPT1.TXT'),
      readFileSync(join(directory, 'LPT1.TXT')));
    assert.deepEqual(await readStored(page, 'FILE.DAT'),
      readFileSync(join(directory, 'FILE.DAT')));

    // The last screen stays, and the page offers to start again.
    assert.equal(await page.$eval('#ended', (element) => element.hidden), false);
    await page.click('#restart');
    await waitForText(page, 11, 10, 'A Tool for Planning or Managing Software');
    assert.equal(await page.evaluate(() => window.kovadrin.exited()), null);
  });

  test('FILE.DAT loaded from disk, updated, kept across a reload and saved to disk with the '
    + 'terminal program\'s bytes', async () => {
    const loaded = Buffer.from('"Müller & Söhne","Hauptstraße 1","","10115 Berlin",'
      + '"030 1234"\r\n');
    const disk = temporaryDirectory();
    writeFileSync(join(disk, 'FILE.DAT'), loaded);
    const loadFromDisk = async (page) => {
      const [chooser] = await Promise.all([
        page.waitForFileChooser(), page.click('#pick-letterhead')]);
      await chooser.accept([join(disk, 'FILE.DAT')]);
      await page.waitForFunction(
        async () => (await window.kovadrin.readFile('FILE.DAT'))[1] === 0x4d);
      await page.focus('.xterm-helper-textarea');
    };
    // The page starts on the sample letterhead; the one loaded from disk replaces it.
    const { directory, page } = await playInBoth('letterhead.keys', loaded, loadFromDisk);
    const written = readFileSync(join(directory, 'FILE.DAT'));
    assert.deepEqual(await readStored(page, 'FILE.DAT'), written);

    await page.reload();
    await waitForMainMenu(page);
    await pressKey(page, 'Control+S');
    await waitForText(page, 11, 5, "This is what's on File!");
    await page.waitForFunction(
      () => window.kovadrin.screen().rows[4].trim() === 'Zoë\'s Café', { timeout: 5000 });

    const downloads = temporaryDirectory();
    const cdp = await page.createCDPSession();
    await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click('#save-letterhead');
    for (let waited = 0; !readdirSync(downloads).includes('FILE.DAT'); waited += 50) {
      assert.ok(waited < 10000, 'FILE.DAT downloaded');
      await new Promise((done) => setTimeout(done, 50));
    }
    assert.deepEqual(readFileSync(join(downloads, 'FILE.DAT')), written);
  });
});

describe('the page in the browser', () => {
  test('keys the browser would take reach the workbench', async () => {
    const { page } = await freshWorkbench();
    await keysTheBrowserWouldTake(page);
  });

  test('the grid scales with the window, never reflowed', async () => {
    const { page } = await freshWorkbench();
    await waitForMainMenu(page);
    const grid = () => page.$eval('.xterm-screen', (element) => {
      const box = element.getBoundingClientRect();
      return { left: box.left, right: box.right, top: box.top, bottom: box.bottom };
    });
    const wide = await grid();
    for (const [width, height] of [[640, 420], [1600, 1000]]) {
      await page.setViewport({ width, height });
      await page.waitForFunction(
        (w) => document.querySelector('.xterm-screen').getBoundingClientRect().right <= w &&
          document.querySelector('.xterm-screen').getBoundingClientRect().width > w * 0.8,
        { timeout: 5000 }, width);
      const box = await grid();
      assert.ok(box.left >= 0 && box.top >= 0 && box.bottom <= height, JSON.stringify(box));
      assert.notEqual(box.right - box.left, wide.right - wide.left);
      const screen = await screenOf(page);
      assert.equal(screen.rows.length, 25);
      assert.equal(screen.rows[12].substr(19, kPrompt.length), kPrompt);
    }
  });

  test('a paste types into an entry and is ignored at a menu', async () => {
    const { page } = await freshWorkbench();
    await waitForMainMenu(page);
    await page.evaluate(() => window.kovadrin.paste('h'));
    await page.keyboard.press('r');
    await waitForText(page, 6, 5, 'Enter Description of Software Project!');
    await page.evaluate(() => window.kovadrin.paste('Pasted\ntext'));
    await waitForText(page, 7, 5, 'Pastedtext****');
  });

  test('a storage failure is the disk error, trapped, and the old FILE.DAT stays', async () => {
    const { page } = await freshWorkbench();
    await waitForMainMenu(page);
    const old = await readStored(page, 'FILE.DAT');
    await page.evaluate(() => {
      IDBObjectStore.prototype.put = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    });
    await pressKey(page, 'Control+S');
    await waitForText(page, 11, 5, "This is what's on File!");
    await page.keyboard.press('y');
    for (let line = 0; line < 5; ++line) {
      await page.keyboard.type(`line ${line}`);
      await page.keyboard.press('Enter');
    }
    await page.waitForFunction(
      () => window.kovadrin.screen().rows.some((row) => row.includes('ERR is  61')),
      { timeout: 10000, polling: 20 });
    assert.deepEqual(await readStored(page, 'FILE.DAT'), old);
  });

  test('the workbench starts when the early script arrives after the others', async () => {
    const { page } = await freshWorkbench({
      beforeLoad: holdingBack('kovadrin-boot.js', ['kovadrinTerminals', 'kovadrinBoot']),
    });
    await waitForMainMenu(page);
    assert.deepEqual(await page.evaluate(() => window.scriptsRun),
      ['kovadrinTerminals', 'kovadrinBoot']);
  });

  test('the terminal opens with the workbench\'s first screen, whichever of the module and ' +
    'the emulator comes first', async () => {
    const firstScreen = async (options) => {
      const { page } = await freshWorkbench({ clock: 1, ...options });
      await page.waitForFunction(
        () => performance.getEntriesByName('kovadrin-first-frame').length > 0,
        { timeout: 10000 });
      return { page, screen: await screenOf(page) };
    };
    const { screen: expected } = await firstScreen();
    assert.ok(expected.rows.some((row) => row.trim() !== ''));
    for (const [late, order] of [
      ['xterm.js', ['module', 'Terminal', 'kovadrin']],
      ['KOVADRIN.wasm', ['Terminal', 'module', 'kovadrin']],
    ]) {
      const { page, screen } = await firstScreen({
        beforeLoad: holdingBack(late, ['module', 'Terminal', 'kovadrin']),
      });
      assert.deepEqual(await page.evaluate(() => window.scriptsRun), order, late);
      for (const part of ['rows', 'fg', 'bg', 'blink', 'cursor'])
        assert.deepEqual(screen[part], expected[part], `${late} late: ${part}`);
    }
  });

  test('an emulator that cannot be loaded is reported in the page', async () => {
    const context = await chromium.session.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (request.url().endsWith('/addon-canvas.js')) request.abort();
        else request.continue();
      });
      await page.goto(chromium.session.address);
      await page.waitForFunction(() => !document.getElementById('fault').hidden,
        { timeout: 10000 });
      assert.match(await page.$eval('#fault', (element) => element.textContent),
        /terminal emulator \(addon-canvas\.js\) could not be loaded/);
    } finally {
      await context.close();
    }
  });

  test('the first screen draws no glyph out of an atlas page it writes afterwards', async () => {
    // Counts, in each run of script, the canvases written with putImageData after being drawn
    // out of with drawImage in the same run (each such write makes the browser copy the
    // canvas), until the first screen is shown.
    const { page } = await freshWorkbench({
      beforeLoad: (opening) => opening.evaluateOnNewDocument(() => {
        window.rewrittenAfterDrawing = 0;
        let drawnFrom = null;
        const context = CanvasRenderingContext2D.prototype;
        const { drawImage, putImageData } = context;
        context.drawImage = function drawImageSeen(source, ...rest) {
          if (!drawnFrom) {
            drawnFrom = new Set();
            queueMicrotask(() => { drawnFrom = null; });
          }
          drawnFrom.add(source);
          return drawImage.call(this, source, ...rest);
        };
        context.putImageData = function putImageDataSeen(...rest) {
          if (drawnFrom?.has(this.canvas) &&
              performance.getEntriesByName('kovadrin-first-frame').length === 0)
            ++window.rewrittenAfterDrawing;
          return putImageData.apply(this, rest);
        };
      }),
    });
    await page.waitForFunction(
      () => performance.getEntriesByName('kovadrin-first-frame').length > 0, { timeout: 10000 });
    assert.ok((await screenOf(page)).rows.some((row) => row.trim() !== ''));
    assert.equal(await page.evaluate(() => window.rewrittenAfterDrawing), 0);
  });

  test('a fault in the program shows a message, never a blank page', async () => {
    const { page, seen } = await freshWorkbench();
    await waitForMainMenu(page);
    // Showing the next frame fails under the workbench.
    await page.evaluate(() => {
      Uint8Array.prototype.slice = () => { throw new Error('the display broke'); };
    });
    await page.keyboard.press('m');
    await page.waitForFunction(() => !document.getElementById('fault').hidden, { timeout: 5000 });
    assert.match(await page.$eval('#fault', (element) => element.textContent),
      /the display broke/);
    seen.errors.length = 0;
  });

  test('the page keeps to its origin and its Content-Security-Policy', async () => {
    const { page, seen } = await freshWorkbench();
    await waitForMainMenu(page);
    const policy = await page.evaluate(() =>
      document.querySelector('meta[http-equiv="Content-Security-Policy"]').content);
    assert.equal(policy, kPolicy);
    assert.deepEqual(await page.evaluate(() => window.cspViolations), []);
    // A violation is seen when there is one: an inline script is refused and reported.
    await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.inlineRan = true;';
      document.body.appendChild(script);
    });
    await page.waitForFunction(() => window.cspViolations.length > 0, { timeout: 5000 });
    assert.equal(await page.evaluate(() => window.inlineRan), undefined);
    await page.evaluate(() => { window.cspViolations = []; });
    seen.violations.length = 0;
    assert.ok(chromium.session.requests.length > 0);
  });
});

// Firefox runs the key script and the keys the browser would take: its key events differ from
// chromium's, and xterm.js reads them.
describe('the page in Firefox', () => {
  const firefox = browserForTests({ browser: 'firefox' });

  test('the key script shows the same screens as the terminal program', async () => {
    const { directory, page } = await playInBoth('journey.keys', kSample, null, firefox.session);
    assert.deepEqual(await readStored(page, 'LPT1.TXT'),
      readFileSync(join(directory, 'LPT1.TXT')));
  });

  test('keys the browser would take reach the workbench', async () => {
    const { page } = await freshWorkbench({}, firefox.session);
    await keysTheBrowserWouldTake(page);
  });
});
