// SPDX-License-Identifier: MIT
// Measures the page's VENTRIK view in headless chromium (run by bench/ventrik_web_bench.sh,
// which builds the page and makes the files): the median of several counts of PROG.BAS held in
// the page's memory, and read from disk as a picked file, against the terminal VENTRIK on the
// same file, and of the files of PARTS/ (the same program in 100 files) picked at once; then the
// memory the page takes while it counts HUGE.BAS (1 GiB): the growth of its renderer process's
// resident memory and of its JavaScript heap.
//   node bench/ventrik_web_bench.mjs DIRECTORY RUNS
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';

import { openWorkbench, startBrowser } from '../tests/web/browser.mjs';

const [directory, runsArgument] = process.argv.slice(2);
const runs = Number(runsArgument || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rate = (bytes, milliseconds) => `${(bytes / milliseconds / 1e6).toFixed(2)} GB/s`;
const mib = (bytes) => `${(bytes / (1 << 20)).toFixed(1)} MiB`;

const program = join(directory, 'PROG.BAS');
const programSize = statSync(program).size;

// The terminal program on the same file, its cache warm.
const terminalTimes = [];
for (let run = 0; run <= runs; ++run) {
  const start = process.hrtime.bigint();
  execFileSync(process.env.VENTRIK, [program], { cwd: directory });
  if (run > 0) terminalTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
}

// The resident memory of chromium's renderer processes, by process id.
const rendererMemory = () => {
  const found = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!command.includes('chromium') || !command.includes('--type=renderer')) continue;
      const rss = readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+) kB/);
      if (rss) found.set(pid, Number(rss[1]) * 1024);
    } catch (error) {
      // The process has ended.
    }
  }
  return found;
};

const session = await startBrowser();
try {
  const { page } = await openWorkbench(session);
  await page.click('#view-ventrik');
  await page.waitForFunction(() => window.kovadrin.ventrikScreen()?.rows[11].includes('VENTRIK'));
  const input = await page.$('#ventrik-file');
  // The picked files, kept before the view lets go of them.
  await page.evaluate(() => document.getElementById('ventrik-file').addEventListener('change',
    (event) => {
      window.pickedFile = event.target.files[0];
      window.pickedFiles = [...event.target.files];
    }, { capture: true }));

  // Picks the file and returns it, counted once, to be counted again by the benchmark.
  const pick = async (path) => {
    await input.uploadFile(path);
    await page.waitForFunction(() => !document.getElementById('ventrik-counts').hidden,
      { timeout: 600000 });
  };
  const timeCounts = (inMemory) => page.evaluate(async (times, memory) => {
    const file = window.pickedFile;
    const source = memory ? new Uint8Array(await file.arrayBuffer()) : file;
    const taken = [];
    for (let run = 0; run <= times; ++run) {
      const start = performance.now();
      await window.kovadrin.ventrik(file.name, source);
      if (run > 0) taken.push(performance.now() - start);
    }
    return taken;
  }, runs, inMemory);

  await pick(program);
  const fromMemory = await timeCounts(true);
  const fromDisk = await timeCounts(false);
  console.log(`PROG.BAS, ${mib(programSize)}, median of ${runs}:`);
  console.log(`  page, file in memory:   ${median(fromMemory).toFixed(1)} ms, ` +
    `${rate(programSize, median(fromMemory))}`);
  console.log(`  page, file from disk:   ${median(fromDisk).toFixed(1)} ms, ` +
    `${rate(programSize, median(fromDisk))}`);
  console.log(`  terminal VENTRIK:       ${median(terminalTimes).toFixed(1)} ms, ` +
    `${rate(programSize, median(terminalTimes))}`);

  // The program in 100 files, picked at once and counted by the page's workers.
  const parts = readdirSync(join(directory, 'PARTS')).map((name) => join(directory, 'PARTS', name));
  await input.uploadFile(...parts);
  await page.waitForFunction(() => !document.getElementById('ventrik-files').hidden,
    { timeout: 600000 });
  const { taken: manyTaken, workers } = await page.evaluate(async (times) => {
    const files = window.pickedFiles.map((file) => ({ name: file.name, bytes: file }));
    const taken = [];
    for (let run = 0; run <= times; ++run) {
      const start = performance.now();
      await window.kovadrin.ventrikFiles(files);
      if (run > 0) taken.push(performance.now() - start);
    }
    return { taken, workers: Math.min(navigator.hardwareConcurrency, 16) };
  }, runs);
  console.log(`  page, ${parts.length} files from disk: ${median(manyTaken).toFixed(1)} ms, ` +
    `${rate(programSize, median(manyTaken))} (${workers} workers), ` +
    `${(median(fromDisk) / median(manyTaken)).toFixed(2)}x the one file`);

  // Memory: the renderer's resident memory and the JavaScript heap, before and at their
  // highest while the 1 GiB file is counted. (The module's own memory stays at the 4 MiB it
  // starts with.)
  await page.evaluate(() => window.kovadrin.ventrik('EMPTY.BAS', new Uint8Array(0)));
  const cdp = await page.createCDPSession();
  const engineMemory = async () => (await cdp.send('Runtime.getHeapUsage')).usedSize;
  await cdp.send('HeapProfiler.collectGarbage');
  const before = rendererMemory();
  const engineBefore = await engineMemory();
  const highest = new Map(before);
  let engineHighest = engineBefore;
  let counting = true;
  const sampling = (async () => {
    while (counting) {
      for (const [pid, rss] of rendererMemory())
        highest.set(pid, Math.max(rss, highest.get(pid) || 0));
      engineHighest = Math.max(engineHighest, await engineMemory());
      await new Promise((done) => setTimeout(done, 20));
    }
  })();
  const huge = join(directory, 'HUGE.BAS');
  const start = performance.now();
  await pick(huge);
  const taken = performance.now() - start;
  counting = false;
  await sampling;
  const growth = Math.max(...[...highest].map(([pid, rss]) => rss - (before.get(pid) || 0)));
  console.log(`HUGE.BAS, ${mib(statSync(huge).size)}: counted in ${(taken / 1000).toFixed(1)} s ` +
    `(${rate(statSync(huge).size, taken)}); at most ${mib(engineHighest - engineBefore)} more ` +
    `in the JavaScript heap, ${mib(growth)} more resident in the renderer process`);
} finally {
  await session.close();
}
