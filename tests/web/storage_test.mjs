// SPDX-License-Identifier: MIT
// The page's files in the browser's store: printouts appended page by page, whole and in
// order, from one tab or several at once; history of tens of MiB; the store full or refused;
// the files an earlier page kept in localStorage moved over; everything kept across a reload.
//
// Needs the page built (scripts/web.sh) and the native build's terminal helper; scripts/web.sh
// test runs these tests.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  openFreshWorkbench, openWorkbench, waitForMainMenu, waitForText,
} from './browser.mjs';
import { pageScreens, pressKey, terminalScreens } from './key_script.mjs';
import { browserForTests } from './test_browser.mjs';

const kHere = dirname(fileURLToPath(import.meta.url));
const kSample = readFileSync(join(kHere, '../..', 'data', 'FILE.DAT'));
const kFormFeedPage = /\f\r\n/;

const writeStored = (page, name, bytes) => page.evaluate(
  (file, given) => window.kovadrin.writeFile(file, new Uint8Array(given)), name, [...bytes]);
const readStored = async (page, name) => {
  const bytes = await page.evaluate(async (file) => {
    const stored = await window.kovadrin.readFile(file);
    return stored && [...stored];
  }, name);
  return bytes && Buffer.from(bytes);
};
// The pages of a print file, each without its form feed and line end.
const pagesOf = (printed) => printed.toString('utf8').split(kFormFeedPage).slice(0, -1);

// Fills in a proposal up to its last line; `print` (the last Enter) prints it.
async function fillProposal(page, description) {
  await waitForMainMenu(page);
  await page.keyboard.press('r');
  await waitForText(page, 6, 5, 'Enter Description of Software Project!');
  await page.keyboard.type(description);
  await page.keyboard.press('Enter');
  await waitForText(page, 9, 5, '#####');
  await page.keyboard.type('45');
  await page.keyboard.press('Enter');
  await waitForText(page, 19, 2, 'What to Change?     <RET> to Menu');
  await page.keyboard.press('P');
  await waitForText(page, 22, 1, 'Enter Customers Name!');
  for (const line of ['Ann Lee', '1 Oak Road', '', 'Salem, OR 97301']) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
  await page.keyboard.type('Dear Ms. Lee:');
  return {
    print: async () => {
      await page.keyboard.press('Enter');
      await waitForMainMenu(page, 20000);
    },
  };
}
const printProposal = async (page, description) => (await fillProposal(page, description)).print();

// Updates the letterhead to the five lines from the letterhead screen.
async function updateLetterhead(page, lines) {
  await waitForMainMenu(page);
  await pressKey(page, 'Control+S');
  await waitForText(page, 11, 5, "This is what's on File!");
  await page.keyboard.press('y');
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
}

// A reload after a proposal is asked about first (the estimate would be lost): it is confirmed.
async function reloadWorkbench(page) {
  const confirmLeaving = (dialog) => {
    if (dialog.type() === 'beforeunload') dialog.accept();
  };
  page.on('dialog', confirmLeaving);
  await page.reload();
  page.off('dialog', confirmLeaving);
  await page.waitForFunction(() => window.kovadrin !== undefined);
  await waitForMainMenu(page);
}

// The text the screen shows, joined.
const screenText = (page) =>
  page.evaluate(() => window.kovadrin.screen().rows.join('\n'));
const waitForScreenText = (page, text, timeout = 15000) => page.waitForFunction(
  (wanted) => window.kovadrin.screen().rows.some((row) => row.includes(wanted)),
  { timeout, polling: 20 }, text);

const chromium = browserForTests();

describe('printouts in the store', () => {
  test('two printouts are two pages in order, with the terminal program\'s bytes, and a ' +
    'reload keeps both files', async () => {
    const directory = chromium.temporaryDirectory();
    writeFileSync(join(directory, 'FILE.DAT'), kSample);
    const script = join(kHere, 'proposal.keys');
    await terminalScreens(script, directory);
    await terminalScreens(script, directory);

    // The page asks to keep its files once there is something to keep.
    const countPersistAsked = (opening) => opening.evaluateOnNewDocument(() => {
      window.persistAsked = 0;
      StorageManager.prototype.persist = async () => ++window.persistAsked > 0;
    });
    const { page } = await openFreshWorkbench(chromium.session, { beforeLoad: countPersistAsked });
    assert.equal(await page.evaluate(() => window.persistAsked), 0);
    await pageScreens(script, page);
    await page.click('#restart');
    await pageScreens(script, page);
    assert.equal(await page.evaluate(() => window.persistAsked), 1);
    const expected = readFileSync(join(directory, 'LPT1.TXT'));
    assert.equal(pagesOf(expected).length, 2);
    assert.deepEqual(await readStored(page, 'LPT1.TXT'), expected);

    await reloadWorkbench(page);
    assert.deepEqual(await readStored(page, 'LPT1.TXT'), expected);
    assert.deepEqual(await readStored(page, 'FILE.DAT'), readFileSync(join(directory, 'FILE.DAT')));
  });

  test('the workbench\'s fast test clock never moves the printed date', async () => {
    const { page } = await openFreshWorkbench(chromium.session, { clock: 100000 });
    const before = await page.evaluate(() => new Date().toDateString());
    await printProposal(page, 'Dated');
    // A second of the page is more than a day of this clock.
    await new Promise((done) => setTimeout(done, 1200));
    await printProposal(page, 'Dated again');
    const dates = await page.evaluate((from) => [from, new Date().toDateString()]
      .map((shown) => new Date(shown))
      .map((day) => [day.getMonth() + 1, day.getDate()].map((n) => String(n).padStart(2, '0'))
        .join('-') + `-${day.getFullYear()}`), before);
    const pages = pagesOf(await readStored(page, 'LPT1.TXT'));
    assert.equal(pages.length, 2);
    for (const printed of pages)
      assert.ok(dates.some((date) => printed.includes(date)), `${dates} in:\n${printed}`);
  });

  test('tens of MiB of history, then a printout and a letterhead update both succeed', async () => {
    const { page } = await openFreshWorkbench(chromium.session);
    await waitForMainMenu(page);
    const kHistoryBytes = 40 << 20;
    await page.evaluate(async (size) => {
      const history = new Uint8Array(size);
      const line = new TextEncoder().encode('History of many printouts\r\n\f\r\n');
      for (let at = 0; at + line.length <= size; at += line.length) history.set(line, at);
      await window.kovadrin.writeFile('LPT1.TXT', history);
    }, kHistoryBytes);
    await printProposal(page, 'After the history');
    await updateLetterhead(page, ['Big Co', '2 Main St', '', 'Eugene, OR', '555-0100']);
    await waitForText(page, 11, 5, "This is what's on File!");
    await waitForScreenText(page, 'Big Co');

    const { length, start, lastPage } = await page.evaluate(async () => {
      const printed = await window.kovadrin.readFile('LPT1.TXT');
      const text = new TextDecoder().decode(printed.subarray(printed.length - 8000));
      const pages = text.split(/\f\r\n/);
      return {
        length: printed.length,
        start: new TextDecoder().decode(printed.subarray(0, 27)),
        lastPage: pages[pages.length - 2],
      };
    });
    assert.ok(length > kHistoryBytes, String(length));
    assert.equal(start, 'History of many printouts\r\n');
    assert.match(lastPage, /After the history/);
    assert.match((await readStored(page, 'FILE.DAT')).toString(), /^"Big Co","2 Main St"/);
  });
});

describe('storage full or refused', () => {
  test('storage refused: the page says the files will not be kept, and the workbench prints ' +
    'and updates the letterhead for the session', async () => {
    const refuse = (opening) => opening.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = () => {
        throw new DOMException('The user denied permission to access the database.',
          'SecurityError');
      };
      Object.defineProperty(window, 'localStorage', {
        get: () => { throw new DOMException('Access is denied.', 'SecurityError'); },
      });
    });
    const { page } = await openFreshWorkbench(chromium.session, { beforeLoad: refuse });
    await page.waitForFunction(() => !document.getElementById('storage-note').hidden,
      { timeout: 5000 });
    assert.match(await page.$eval('#storage-note', (note) => note.textContent),
      /does not let the page keep its files: FILE\.DAT and LPT1\.TXT last only until/);
    await printProposal(page, 'For the session');
    await updateLetterhead(page, ['Kept Co', '', '', '', '']);
    await waitForText(page, 11, 5, "This is what's on File!");
    await page.keyboard.press('n');
    assert.match(pagesOf(await readStored(page, 'LPT1.TXT')).join(), /For the session/);
    assert.match((await readStored(page, 'FILE.DAT')).toString(), /^"Kept Co"/);
    assert.doesNotMatch(await screenText(page), /ERR is/);
  });

  test('storage full: the printout is the full disk\'s error and is kept nowhere, the page ' +
    'says what to do, and "Clear LPT1.TXT" empties the history and keeps FILE.DAT', async () => {
    // The browser answers every new record with its quota error while window.storageFull.
    const quota = (opening) => opening.evaluateOnNewDocument(() => {
      window.storageFull = false;
      for (const method of ['add', 'put']) {
        const write = IDBObjectStore.prototype[method];
        IDBObjectStore.prototype[method] = function writeUnlessFull(...given) {
          if (window.storageFull)
            throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          return write.apply(this, given);
        };
      }
    });
    const { page } = await openFreshWorkbench(chromium.session, { beforeLoad: quota });
    await printProposal(page, 'Kept before');
    const history = await readStored(page, 'LPT1.TXT');
    const letterhead = await readStored(page, 'FILE.DAT');
    const note = () =>
      page.$eval('#storage-note', (shown) => (shown.hidden ? '' : shown.textContent));
    await page.evaluate(() => { window.storageFull = true; });

    await fillProposal(page, 'Too much');
    await page.keyboard.press('Enter');
    await waitForScreenText(page, 'ERR is  27');
    assert.match(await note(), new RegExp('storage for this page is full\\. The latest printout ' +
      'was not kept in LPT1\\.TXT\\. Download LPT1\\.TXT.*"Clear LPT1\\.TXT"'));
    assert.deepEqual(await readStored(page, 'LPT1.TXT'), history);
    await page.keyboard.press(' ');
    await updateLetterhead(page, ['No room', '', '', '', '']);
    await waitForScreenText(page, 'ERR is  61');
    assert.match(await note(), /FILE\.DAT was not changed/);
    assert.deepEqual(await readStored(page, 'FILE.DAT'), letterhead);
    await page.keyboard.press(' ');
    await waitForMainMenu(page);

    // Asked first: declined, nothing changes; accepted, the history goes and FILE.DAT stays.
    let answer = false;
    const asked = [];
    page.on('dialog', (dialog) => {
      asked.push(dialog.message());
      return answer ? dialog.accept() : dialog.dismiss();
    });
    await page.click('#clear-printout');
    await page.waitForFunction(() => document.activeElement.className === 'xterm-helper-textarea');
    assert.deepEqual(await readStored(page, 'LPT1.TXT'), history);
    answer = true;
    await page.click('#clear-printout');
    await page.waitForFunction(async () => await window.kovadrin.readFile('LPT1.TXT') === null,
      { timeout: 5000 });
    assert.equal(asked.length, 2);
    assert.match(asked[0], /^Empty LPT1\.TXT\?.*FILE\.DAT stays as it is\.$/);
    assert.equal(await note(), '');
    assert.deepEqual(await readStored(page, 'FILE.DAT'), letterhead);

    // Room again: the next printout is kept.
    await page.evaluate(() => { window.storageFull = false; });
    await printProposal(page, 'Room again');
    assert.match(pagesOf(await readStored(page, 'LPT1.TXT')).join(), /Room again/);
  });
});

test('the files an earlier page kept in localStorage are moved to the store once, whole, ' +
  'by two tabs opened at once', async () => {
  const { session } = chromium;
  const context = await session.browser.createBrowserContext();
  try {
    const letterhead = Buffer.from('"Zoë\'s Café","1 Rue Vieille","","Paris","01 23"\r\n');
    const printed = Buffer.from('Old page one\r\n\f\r\nÖld page two ╔═╗\r\n\f\r\n');
    // The earlier page stored each byte as one character.
    const earlier = await context.newPage();
    await earlier.goto(`${session.address}xterm.css`);
    await earlier.evaluate((files) => {
      for (const [name, bytes] of files)
        localStorage.setItem(`kovadrin/${name}`, String.fromCharCode(...bytes));
    }, [['FILE.DAT', [...letterhead]], ['LPT1.TXT', [...printed]]]);
    await earlier.close();

    const tabs = await Promise.all([0, 1].map(() => openWorkbench(session, { context })));
    const { page } = tabs[1];
    assert.deepEqual(await readStored(tabs[0].page, 'FILE.DAT'), letterhead);
    assert.deepEqual(await readStored(page, 'LPT1.TXT'), printed);
    assert.equal(await page.evaluate(() => localStorage.length), 0);

    await printProposal(page, 'After the move');
    await reloadWorkbench(page);
    const pages = pagesOf(await readStored(page, 'LPT1.TXT'));
    assert.deepEqual(pages.slice(0, 2), ['Old page one\r\n', 'Öld page two ╔═╗\r\n']);
    assert.equal(pages.length, 3);
    assert.match(pages[2], /After the move/);
    assert.deepEqual(await readStored(page, 'FILE.DAT'), letterhead);
  } finally {
    await context.close();
  }
});

// Two tabs of the page in one browser context share its store.
async function twoTabsPrintAtOnce(session) {
  const context = await session.browser.createBrowserContext();
  try {
    const tabs = [];
    for (const name of ['A', 'B']) {
      const { page } = await openWorkbench(session, { context });
      tabs.push({ name, page });
    }
    await writeStored(tabs[0].page, 'FILE.DAT', kSample);
    // A third tab shows the latest printout while both print (the printout's dialog keeps the
    // keys from its own tab's workbench).
    const { page: viewer } = await openWorkbench(session, { context });
    await viewer.evaluate(() => document.getElementById('show-printout').click());
    const kRounds = 5;
    for (let round = 1; round <= kRounds; ++round) {
      const filled = [];
      for (const { name, page } of tabs)
        filled.push(await fillProposal(page, `Tab ${name} round ${round}`));
      await Promise.all(filled.map(({ print }) => print()));
    }
    const pages = pagesOf(await readStored(tabs[1].page, 'LPT1.TXT'));
    const marks = pages.map((printed) => printed.match(/Tab [AB] round \d/g));
    assert.equal(pages.length, 2 * kRounds, JSON.stringify(marks));
    // Every page whole: one proposal's mark, and the same text as every other page but it.
    for (const mark of marks) assert.equal(mark?.length, 1, JSON.stringify(marks));
    const unmarked = new Set(pages.map((printed) => printed.replace(/Tab [AB] round \d/, '')));
    assert.equal(unmarked.size, 1);
    for (const { name } of tabs) {
      const own = marks.flat().filter((mark) => mark.startsWith(`Tab ${name}`));
      assert.deepEqual(own,
        Array.from({ length: kRounds }, (_, index) => `Tab ${name} round ${index + 1}`));
    }
    // The third tab's view followed the printouts of both tabs.
    const lastMark = marks[marks.length - 1][0];
    await viewer.waitForFunction(
      (mark) => document.getElementById('printout-pages').textContent.includes(mark),
      { timeout: 5000 }, lastMark);
  } finally {
    await context.close();
  }
}

describe('tabs printing at the same moment', () => {
  test('in chromium every page is kept, whole and in order', () =>
    twoTabsPrintAtOnce(chromium.session));

  describe('in Firefox', () => {
    const firefox = browserForTests({ browser: 'firefox' });
    test('every page is kept, whole and in order', () => twoTabsPrintAtOnce(firefox.session));
  });
});

test('bytes the page hands the module with no memory left for them stop the workbench with ' +
  'the page\'s fault message', async () => {
  const { page, seen } = await openFreshWorkbench(chromium.session);
  await waitForMainMenu(page);
  await page.keyboard.press('r');
  await waitForText(page, 6, 5, 'Enter Description of Software Project!');
  // The module's memory can grow no more; a paste larger than all of it comes.
  await page.evaluate(() => {
    WebAssembly.Memory.prototype.grow = () => { throw new RangeError('no memory left'); };
    window.kovadrin.paste('x'.repeat(64 << 20));
  });
  await page.waitForFunction(() => !document.getElementById('fault').hidden, { timeout: 10000 });
  assert.match(await page.$eval('#fault', (box) => box.textContent),
    /^KOVADRIN stopped: the program ran out of memory for the keys typed\./);
  seen.errors.length = 0;
});
