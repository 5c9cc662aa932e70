// SPDX-License-Identifier: MIT
// Measures the web page in headless chromium on localhost: page load to the first frame, the
// bytes it transfers (as served, and compressed with gzip and brotli; then with the files of
// the first LPT1.PDF, and the time to make it), key-to-screen latency over 200 keys (median
// and 99th percentile) and the tab's CPU over two spells of 10 idle seconds at the main menu
// (the cursor blinking, then still). Run by bench/web_bench.sh, which builds the page first.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

import {
  kSiteDir, openWorkbench, startBrowser, waitForMainMenu, waitForText,
} from '../tests/web/browser.mjs';

const kLoads = 20;
// Headless chromium sets up each new window's own interface (its tool bar's web pages, in a
// renderer of their own) in the first second or so; a page load measured then shares the
// processors with that work. Each load is measured both straight after its window opens and
// once that work is done.
const kWindowSettles = 1000;
const kKeys = 200;
const kIdleSeconds = 10;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)];
};
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

const session = await startBrowser();
try {
  // Page load to the first frame of the workbench drawn, each load in a fresh context, the
  // two ways taken in turns.
  const firstFrames = { settled: [], straight: [] };
  for (let load = 0; load < 2 * kLoads; ++load) {
    const settled = load % 2 === 0;
    const context = await session.browser.createBrowserContext();
    const beforeLoad = settled ? () => new Promise((done) => setTimeout(done, kWindowSettles))
      : null;
    const { page } = await openWorkbench(session, { context, clock: 1, beforeLoad });
    await page.waitForFunction(
      () => performance.getEntriesByName('kovadrin-first-frame').length > 0);
    firstFrames[settled ? 'settled' : 'straight'].push(await page.evaluate(
      () => performance.getEntriesByName('kovadrin-first-frame')[0].startTime));
    await context.close();
  }
  const frameTimes = (times) =>
    `median ${median(times).toFixed(1)} ms, best ${Math.min(...times).toFixed(1)} ms`;
  console.log(`first frame after load: ${frameTimes(firstFrames.settled)} once the new window ` +
    `has settled; ${frameTimes(firstFrames.straight)} straight after it opens ` +
    `(${kLoads} loads each)`);

  // The bytes of every file the page fetched.
  const paths = (urls) => [...new Set(urls.map((url) => new URL(url, 'http://x').pathname))]
    .map((path) => (path === '/' ? '/index.html' : path))
    .filter((path) => path !== '/favicon.ico');
  const transferred = (files) => {
    let plain = 0;
    let gzip = 0;
    let brotli = 0;
    for (const path of files) {
      const body = readFileSync(join(kSiteDir, path));
      plain += body.length;
      gzip += gzipSync(body, { level: 9 }).length;
      brotli += brotliCompressSync(body, {
        params: { [constants.BROTLI_PARAM_QUALITY]: 11 },
      }).length;
    }
    return `${kib(plain)} as served, ${kib(gzip)} gzip, ${kib(brotli)} brotli ` +
      `(${files.length} files)`;
  };
  const fetched = paths(session.requests);
  console.log(`transferred: ${transferred(fetched)}`);

  // The first LPT1.PDF asked for fetches what makes it (jsPDF, the font); the time to make it
  // then, and again with them at hand, for a one-page printout.
  {
    const context = await session.browser.createBrowserContext();
    const { page } = await openWorkbench(session, { context, clock: 20 });
    await waitForMainMenu(page);
    const seen = session.requests.length;
    const times = await page.evaluate(async () => {
      const lines = Array.from({ length: 50 },
        (_, line) => `      ${line} ╔═╗ café ${'x'.repeat(60)}`);
      await window.kovadrin.writeFile('LPT1.TXT',
        new TextEncoder().encode(`${lines.join('\r\n')}\f\r\n`));
      const made = [];
      for (let time = 0; time < 2; ++time) {
        const start = performance.now();
        await window.kovadrin.readFile('LPT1.PDF');
        made.push(performance.now() - start);
      }
      return made;
    });
    const pdfFiles = paths(session.requests.slice(seen)).filter((path) => !fetched.includes(path));
    console.log(`first LPT1.PDF: ${times[0].toFixed(1)} ms, then ${times[1].toFixed(1)} ms; ` +
      `its files: ${transferred(pdfFiles)}; with them the page transfers ` +
      `${transferred([...fetched, ...pdfFiles])}`);
    await context.close();
  }

  // Key-to-screen: from the key event to the animation frame whose screen shows its effect.
  const context = await session.browser.createBrowserContext();
  const { page } = await openWorkbench(session, { context, clock: 20 });
  await waitForMainMenu(page);
  await page.keyboard.press('r');
  await waitForText(page, 6, 5, 'Enter Description of Software Project!');
  await page.evaluate(() => {
    window.latencies = [];
    document.addEventListener('keydown', (event) => {
      const start = event.timeStamp;
      const before = window.kovadrin.screen().rows[6];
      const look = (now) => {
        if (window.kovadrin.screen().rows[6] !== before) window.latencies.push(now - start);
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    }, { capture: true });
  });
  for (let key = 0; key < kKeys; ++key) {
    await page.keyboard.press(key % 2 === 0 ? 'x' : 'Backspace');
    await page.waitForFunction((count) => window.latencies.length === count, {}, key + 1);
  }
  const latencies = await page.evaluate(() => window.latencies);
  console.log(`key to screen: median ${median(latencies).toFixed(1)} ms, 99th percentile ` +
    `${percentile(latencies, 0.99).toFixed(1)} ms (${kKeys} keys)`);

  // The tab's main-thread CPU over idle seconds at the main menu.
  await page.keyboard.press('Enter');
  await page.keyboard.press('1');
  await page.keyboard.press('Enter');
  await waitForText(page, 19, 2, 'What to Change?');
  await page.keyboard.press('Enter');
  await waitForMainMenu(page);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((metric) => metric.name === 'TaskDuration').value;
  // The cursor blinks for the first idle seconds after a key, then stands still: both spells.
  for (const spell of ['the first', 'the next']) {
    const before = await taskSeconds();
    await new Promise((done) => setTimeout(done, kIdleSeconds * 1000));
    const busy = (await taskSeconds()) - before;
    console.log(`idle at the main menu, ${spell} ${kIdleSeconds} s: ${(busy * 1000).toFixed(1)} ` +
      `ms of main-thread work (${(busy / kIdleSeconds * 100).toFixed(2)}% of one core)`);
  }
} finally {
  await session.close();
}
