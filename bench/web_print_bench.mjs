// SPDX-License-Identifier: MIT
// Measures a printout of the web page in headless chromium against the history LPT1.TXT
// already holds: empty, then 5 and 50 MiB, written as one record (as writeFile stores it) and
// as pages of their own (as printouts store them). For each, the median of 20 printouts of the
// time from the proposal's last Enter to the main menu (the workbench goes on only once the
// store has the page) and of the store's own time to add the page. Run by
// bench/web_print_bench.sh, which builds the page first.
import {
  openWorkbench, startBrowser, waitForMainMenu, waitForText,
} from '../tests/web/browser.mjs';

const kPrintouts = 20;
const kMiB = 1 << 20;
const kHistories = [
  { name: 'empty', bytes: 0 },
  { name: '5 MiB, one record', bytes: 5 * kMiB, pages: false },
  { name: '5 MiB, 3 KiB pages', bytes: 5 * kMiB, pages: true },
  { name: '50 MiB, one record', bytes: 50 * kMiB, pages: false },
  { name: '50 MiB, 3 KiB pages', bytes: 50 * kMiB, pages: true },
];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Times each page the store adds, in window.addTimes.
const timeAdds = (page) => page.evaluateOnNewDocument(() => {
  window.addTimes = [];
  let fileStore;
  Object.defineProperty(window, 'kovadrinFileStore', {
    configurable: true,
    get: () => fileStore,
    set: (given) => {
      fileStore = {
        open: async () => {
          const store = await given.open();
          return {
            ...store,
            appendPage: async (bytes) => {
              const start = performance.now();
              await store.appendPage(bytes);
              window.addTimes.push(performance.now() - start);
            },
          };
        },
      };
    },
  });
});

// The history, made in the page: lines of a printed page, 3 KiB to a page.
const writeHistory = (page, { bytes, pages }) => page.evaluate(async (size, asPages) => {
  const line = new TextEncoder().encode(`${'History of the printouts, '.repeat(2)}\r\n`);
  const onePage = new Uint8Array(3072);
  for (let at = 0; at + line.length <= onePage.length - 3; at += line.length)
    onePage.set(line, at);
  onePage.set([0x0c, 0x0d, 0x0a], onePage.length - 3);
  if (!asPages) {
    const history = new Uint8Array(size);
    for (let at = 0; at < size; at += onePage.length)
      history.set(onePage.subarray(0, Math.min(onePage.length, size - at)), at);
    await window.kovadrin.writeFile('LPT1.TXT', history);
    return;
  }
  const store = await window.kovadrinFileStore.open();
  const writes = [];
  for (let at = 0; at < size; at += onePage.length) {
    writes.push(store.appendPage(onePage));
    if (writes.length === 64) await Promise.all(writes.splice(0));
  }
  await Promise.all(writes);
}, bytes, pages);

// Fills in a proposal and times its printout: the last Enter to the main menu.
async function printout(page) {
  await page.keyboard.press('r');
  await waitForText(page, 6, 5, 'Enter Description of Software Project!');
  await page.keyboard.type('Bench');
  await page.keyboard.press('Enter');
  await waitForText(page, 9, 5, '#####');
  await page.keyboard.type('45');
  await page.keyboard.press('Enter');
  await waitForText(page, 19, 2, 'What to Change?');
  await page.keyboard.press('P');
  await waitForText(page, 22, 1, 'Enter Customers Name!');
  for (const line of ['Ann Lee', '1 Oak Road', '', 'Salem, OR 97301']) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
  await page.keyboard.type('Dear Ms. Lee:');
  await page.evaluate(() => {
    const prompt = "What's Your Pleasure!";
    const start = performance.now();
    window.printed = new Promise((resolve) => {
      const poll = () => {
        const screen = window.kovadrin.screen();
        if (screen.rows[12].includes(prompt) && screen.cursor.visible)
          resolve(performance.now() - start);
        else setTimeout(poll, 1);
      };
      setTimeout(poll, 1);
    });
  });
  await page.keyboard.press('Enter');
  const time = await page.evaluate(() => window.printed);
  await waitForMainMenu(page);
  return time;
}

const session = await startBrowser();
try {
  for (const history of kHistories) {
    const context = await session.browser.createBrowserContext();
    const { page } = await openWorkbench(session, { context, clock: 20, beforeLoad: timeAdds });
    await waitForMainMenu(page);
    const writeStart = Date.now();
    if (history.bytes > 0) await writeHistory(page, history);
    const written = Date.now() - writeStart;
    await page.evaluate(() => { window.addTimes = []; });
    const times = [];
    for (let run = 0; run < kPrintouts; ++run) times.push(await printout(page));
    const adds = await page.evaluate(() => window.addTimes);
    const size = await page.evaluate(async () => (await window.kovadrin.readFile('LPT1.TXT')).length);
    console.log(`${history.name.padEnd(20)} printout ${median(times).toFixed(1)} ms ` +
      `(the store's add ${median(adds).toFixed(1)} ms), median of ${times.length}; ` +
      `LPT1.TXT ${(size / kMiB).toFixed(1)} MiB, history written in ${written} ms`);
    await context.close();
  }
} finally {
  await session.close();
}
