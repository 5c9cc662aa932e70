// SPDX-License-Identifier: MIT
// The page's VENTRIK view in a real browser (Debian's chromium, headless), against the terminal
// VENTRIK of the native build: the same counts for the project's BASIC programs and a large
// generated one, the same screens, and the statement count carried to the workbench.
//
// Needs the page built (scripts/web.sh) and the native build's VENTRIK and its screen helper
// (build/tests/web_ventrik_screen); scripts/web.sh test runs these tests.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import {
  closeSync, copyFileSync, mkdirSync, openSync, readFileSync, readdirSync, rmSync, writeFileSync,
  writeSync,
} from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import {
  openFreshWorkbench, waitForMainMenu, waitForText,
} from './browser.mjs';
import { browserForTests } from './test_browser.mjs';

const kHere = dirname(fileURLToPath(import.meta.url));
const kSourceDir = resolve(kHere, '../..');
const kBuildDir = resolve(kSourceDir, process.env.KOVADRIN_BUILD || 'build');
const kVentrik = join(kBuildDir, 'bin', 'VENTRIK');
const kVentrikScreen = join(kBuildDir, 'tests', 'web_ventrik_screen');
const kLargeSize = 100 << 20;

const chromium = browserForTests();
let directory;

before(() => {
  directory = chromium.temporaryDirectory();
});

const ventrikPage = () => openFreshWorkbench(chromium.session);

const run = promisify(execFile);

// The terminal VENTRIK's counts for a file in `directory`.
async function terminalCounts(name) {
  const { stdout } = await run(kVentrik, [name], {
    cwd: directory, env: { ...process.env, LC_ALL: 'C.UTF-8' },
  });
  return {
    lines: Number(stdout.match(/(\d+) Lines of Source Code/)[1]),
    statements: Number(stdout.match(/(\d+) Executable Source Statements/)[1]),
  };
}

// The terminal VENTRIK's last screen on a pseudo-terminal, for a file in `directory` (none: the
// help screen).
async function terminalScreen(...name) {
  const { stdout } = await run(kVentrikScreen, [directory, ...name]);
  const { line, ...screen } = JSON.parse(stdout);
  return screen;
}

function assertSameScreen(shown, expected, what) {
  for (const part of ['rows', 'fg', 'bg', 'blink', 'cursor'])
    assert.deepEqual(shown[part], expected[part], `${what}: ${part}`);
}

const ventrikScreen = (page) => page.evaluate(() => window.kovadrin.ventrikScreen());

// Picks the file in `directory` with the view's file dialog (the file goes from disk to the
// browser, not through the test's connection) and waits for its counts on the screen.
async function pickFile(page, name) {
  await page.click('#view-ventrik');
  const input = await page.$('#ventrik-file');
  await input.uploadFile(join(directory, name));
  await page.waitForFunction((opened) => {
    const screen = window.kovadrin.ventrikScreen();
    return screen && screen.rows[5].includes(opened) &&
      screen.rows[11].includes('Executable Source Statements');
  }, { timeout: 120000, polling: 50 }, `${name} is OPEN for Reading`);
}

// A seeded source of numbers, so the generated program is the same in every run.
function randomSource(seed) {
  let state = seed >>> 0;
  return (below) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return (((t ^ (t >>> 14)) >>> 0) % below);
  };
}

// Writes at least `size` bytes of varied BASIC: numbered lines of one or several statements,
// quoted colons, REM and apostrophe comments (some run on over the next lines by underscores),
// lower case, long lines, bare line feeds, blank lines, and the high bytes the rules know.
function writeLargeProgram(path, size) {
  const pick = randomSource(25);
  // No underscores in names: in a comment each would swallow a further line.
  const names = ['TOTAL', 'COUNT', 'X', 'rate2', 'HOURS', 'NITEMS', 'price', 'SUMSQ', 'A$'];
  const name = () => names[pick(names.length)];
  const statement = () => {
    switch (pick(12)) {
      case 0: return `PRINT "TOTAL: "; ${name()}`;
      case 1: return `LET ${name()} = ${name()} + ${pick(1000)}`;
      case 2: return `IF ${name()} > ${pick(99)} THEN GOSUB ${pick(9000)}`;
      case 3: return `GOTO ${10 * pick(5000)}`;
      case 4: return `INPUT "NAME: ", N$`;
      case 5: return `FOR I = 1 TO ${pick(50)}: NEXT I`;
      case 6: return `rem lower case: ${name()}`;
      case 7: return `PRINT "MENU\xba CHOOSE"`;
      case 8: return `${name()} = MID$(A$, ${pick(9) + 1}, 2)`;
      case 9: return `CLS ' clear: then ${name()}`;
      case 10: return `REM *** see line ${pick(9000)}: more ***`;
      default: return 'RETURN';
    }
  };
  const ends = ['\r\n', '\r\n', '\r\n', '\n', '\x8a'];
  const fd = openSync(path, 'w');
  let written = 0;
  let number = 10;
  while (written < size) {
    let text = '';
    for (let line = 0; line < 2000; ++line, number += 10) {
      const kind = pick(40);
      let body;
      if (kind === 0) {
        // A long line: hundreds of statements.
        body = Array.from({ length: 200 + pick(800) }, statement).join(': ');
      } else if (kind === 1) {
        body = `' a comment that runs on_${'_'.repeat(pick(3))}`;
      } else if (kind === 2) {
        body = '';
      } else {
        body = Array.from({ length: 1 + pick(4) }, statement).join(pick(3) === 0 ? ':' : ': ');
      }
      text += `${number} ${body}${ends[pick(ends.length)]}`;
    }
    const bytes = Buffer.from(text, 'latin1');
    writeSync(fd, bytes);
    written += bytes.length;
  }
  closeSync(fd);
}

// Small programs for the rules that matter at the edges of a read: the end-of-file byte, a
// file without a last line end, an empty file, names with spaces and letters beyond ASCII.
const kSmallPrograms = [
  ['STOP26.BAS', '10 CLS: PRINT "A:B"\r\n\x1a20 PRINT: PRINT\r\n'],
  ['NOEND.BAS', '10 PRINT X: Y = 1'],
  ['EMPTY.BAS', ''],
  ['my prog.bas', '10 END\r\n20 REM x_\r\n30 GOTO 10\r\n'],
  ['Zoë.BAS', '10 PRINT "Café"\r\n'],
];

describe('the VENTRIK view against the terminal program', () => {
  test('the project\'s BASIC programs count the same, with the same screens', async () => {
    const corpus = [];
    for (const folder of ['block_counter', 'scan_source']) {
      const path = join(kSourceDir, 'fuzz', 'corpus', folder);
      for (const file of readdirSync(path)) corpus.push(join(path, file));
    }
    const { page } = await ventrikPage();
    // Every program of the corpus: the counts, all counted in the page in one call.
    const names = corpus.map((path, index) => {
      const name = `P${index}.BAS`;
      copyFileSync(path, join(directory, name));
      return name;
    });
    const counted = await page.evaluate(async (files) => {
      const counts = [];
      for (const [name, base64] of files) {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        counts.push(await window.kovadrin.ventrik(name, bytes));
      }
      return counts;
    }, corpus.map((path, index) => [names[index], readFileSync(path).toString('base64')]));
    for (const [index, name] of names.entries())
      assert.deepEqual(counted[index], await terminalCounts(name), corpus[index]);
    // The seed programs and the small ones, picked in the file dialog: the screens.
    const picked = ['block_counter', 'scan_source'].map((folder, index) => {
      const name = `SEED${index}.BAS`;
      copyFileSync(join(kSourceDir, 'fuzz', 'corpus', folder, 'program'), join(directory, name));
      return name;
    });
    for (const [name, text] of kSmallPrograms) {
      writeFileSync(join(directory, name), Buffer.from(text, 'latin1'));
      picked.push(name);
    }
    for (const name of picked) {
      await pickFile(page, name);
      assertSameScreen(await ventrikScreen(page), await terminalScreen(name), name);
    }
    // A file dropped on the view is counted as a picked one.
    const [dropped, text] = kSmallPrograms[0];
    await page.evaluate((name, bytes) => {
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(bytes)], name));
      document.getElementById('ventrik').dispatchEvent(
        new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
    }, `DROP${dropped}`, [...Buffer.from(text, 'latin1')]);
    writeFileSync(join(directory, `DROP${dropped}`), Buffer.from(text, 'latin1'));
    await page.waitForFunction(() => window.kovadrin.ventrikScreen().rows[5].includes('DROP'),
      { timeout: 15000, polling: 50 });
    await page.waitForFunction(
      () => window.kovadrin.ventrikScreen().rows[11].includes('Executable Source Statements'),
      { timeout: 15000, polling: 50 });
    assertSameScreen(await ventrikScreen(page), await terminalScreen(`DROP${dropped}`), 'dropped');
  });

  test('a generated program of 100 MiB, read from disk in pieces, counts the same',
    async () => {
      const name = 'LARGE.BAS';
      writeLargeProgram(join(directory, name), kLargeSize);
      try {
        const { page } = await ventrikPage();
        await pickFile(page, name);
        const expected = await terminalScreen(name);
        assertSameScreen(await ventrikScreen(page), expected, name);
        assert.equal(await page.$eval('#ventrik-progress', (element) => element.hidden), true);
        const counts = await terminalCounts(name);
        assert.ok(counts.lines > 100000 && counts.statements > 2 * counts.lines,
          JSON.stringify(counts));
        assert.equal(await page.$eval('#ventrik-copy', (element) => element.textContent),
          `Copy ${counts.statements} statements`);
      } finally {
        rmSync(join(directory, name), { force: true });
      }
    });

  test('the help screen without a file, and "Can\'t open" for a file that cannot be read',
    async () => {
      const { page } = await ventrikPage();
      await page.click('#view-ventrik');
      await page.waitForFunction(() => {
        const screen = window.kovadrin.ventrikScreen();
        return screen && screen.rows[11].includes('VENTRIK FILENAME.BAS');
      }, { timeout: 15000, polling: 50 });
      assertSameScreen(await ventrikScreen(page), await terminalScreen(), 'help');

      const cantOpen = await terminalScreen('GONE.BAS');
      assert.match(cantOpen.rows[5], /Can't open GONE\.BAS --> ABORTING/);
      // Unreadable from the first byte, and unreadable part-way: the terminal program's
      // message covers its "is OPEN" line, so both screens are the one above.
      for (const failAt of [0, 3 << 20]) {
        const counted = await page.evaluate(async (at) => {
          const bytes = new Uint8Array(8 << 20).fill(0x41);
          class Unreadable extends Blob {
            stream() {
              const whole = super.stream().getReader();
              let seen = 0;
              return new ReadableStream({
                async pull(controller) {
                  if (seen >= at) {
                    controller.error(new DOMException('The file went away.', 'NotReadableError'));
                    return;
                  }
                  const { done, value } = await whole.read();
                  if (done) {
                    controller.close();
                  } else {
                    seen += value.length;
                    controller.enqueue(value);
                  }
                },
              });
            }
          }
          return window.kovadrin.ventrik('GONE.BAS', new Unreadable([bytes]));
        }, failAt);
        assert.equal(counted, null);
        assertSameScreen(await ventrikScreen(page), cantOpen, `unreadable from ${failAt}`);
      }
    });

  test('a count that takes longer than half a second shows its progress until it ends',
    async () => {
      const { page } = await ventrikPage();
      await page.click('#view-ventrik');
      const { counted, progress } = await page.evaluate(async () => {
        const seen = [];
        const line = document.getElementById('ventrik-progress');
        new MutationObserver(() => {
          if (!line.hidden) seen.push(line.textContent);
        }).observe(line, { attributes: true, childList: true, characterData: true,
          subtree: true });
        // Each megabyte of this file takes a fifth of a second to read.
        const bytes = new TextEncoder().encode('10 PRINT: PRINT\r\n'.repeat(1 << 19));
        class Slow extends Blob {
          stream() {
            let at = 0;
            return new ReadableStream({
              async pull(controller) {
                await new Promise((done) => setTimeout(done, 200));
                if (at >= bytes.length) {
                  controller.close();
                } else {
                  controller.enqueue(bytes.slice(at, at + (1 << 20)));
                  at += 1 << 20;
                }
              },
            });
          }
        }
        const counts = await window.kovadrin.ventrik('SLOW.BAS', new Slow([bytes]));
        return { counted: counts, progress: seen, hidden: line.hidden };
      });
      assert.deepEqual(counted, { lines: 1 << 19, statements: 2 << 19 });
      assert.ok(progress.some((text) => /^Counting SLOW\.BAS: \d+% of 8\.5 MiB$/.test(text)),
        JSON.stringify(progress));
      assert.equal(await page.$eval('#ventrik-progress', (element) => element.hidden), true);
    });

  test('the copy control puts the statement count on the clipboard; a paste types it at the '
    + 'workbench\'s source statements', async () => {
    const { page, context } = await ventrikPage();
    await context.overridePermissions(chromium.session.address.replace(/\/$/, ''),
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await waitForMainMenu(page);
    const name = 'PROG.BAS';
    writeFileSync(join(directory, name),
      '10 CLS: PRINT "A:B"\r\n20 REM x: y\r\n30 GOSUB 100: GOTO 10\r\n100 RETURN\r\n');
    await pickFile(page, name);
    const { statements } = await terminalCounts(name);
    await page.click('#ventrik-copy');
    await page.waitForFunction(
      () => !document.getElementById('ventrik-copied').hidden, { timeout: 5000 });
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, String(statements));

    await page.click('#view-workbench');
    await page.keyboard.press('s');
    await waitForText(page, 18, 10, 'Enter the New # of Source Statements!?');
    await page.evaluate((text) => window.kovadrin.paste(text), copied);
    await page.waitForFunction((text) => window.kovadrin.screen().rows[17].includes(`?${text}`)
      || window.kovadrin.screen().rows[17].includes(`? ${text}`),
    { timeout: 5000, polling: 20 }, copied);
  });
});

// The page's order of names: numbers within them by value.
const byName = new Intl.Collator('en', { numeric: true });
const sortedNames = (names) => [...names].sort((a, b) => byName.compare(a, b) || (a < b ? -1 : 1));

// The table's rows as the user sees them: the name and the two counts (or the reason), then the
// totals' row.
const tableRows = (page) => page.evaluate(() => {
  const table = document.querySelector('#ventrik-files table');
  if (!table || document.getElementById('ventrik-files').hidden) return null;
  const texts = (row) => [...row.cells].map((cell) => cell.textContent);
  return { body: [...table.tBodies[0].rows].map(texts), foot: texts(table.tFoot.rows[0]) };
});

// Drops the paths (files or folders) on the VENTRIK view as a drag from the desktop would.
async function dropPaths(page, paths) {
  const box = await (await page.$('#ventrik-screen')).boundingBox();
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const client = await page.createCDPSession();
  const data = { items: [], files: paths, dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop'])
    await client.send('Input.dispatchDragEvent', { type, ...at, data });
  await client.detach();
}

describe('the VENTRIK view counting many files at once', () => {
  test('the project\'s BASIC programs at once count file by file and in total as the terminal '
    + 'program counts them', async () => {
    const corpus = [];
    for (const folder of ['block_counter', 'scan_source']) {
      const path = join(kSourceDir, 'fuzz', 'corpus', folder);
      for (const file of readdirSync(path)) corpus.push(join(path, file));
    }
    const names = corpus.map((path, index) => {
      const name = `MANY${index}.BAS`;
      copyFileSync(path, join(directory, name));
      return name;
    });
    const expected = new Map();
    for (const name of names) expected.set(name, await terminalCounts(name));
    const { page, context } = await ventrikPage();
    await context.overridePermissions(chromium.session.address.replace(/\/$/, ''),
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const counted = await page.evaluate((files) => window.kovadrin.ventrikFiles(files.map(
      ([name, base64]) => ({ name, bytes: Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)) }))),
    corpus.map((path, index) => [names[index], readFileSync(path).toString('base64')]));

    const order = sortedNames(names);
    assert.deepEqual(counted.files.map((file) => file.name), order);
    for (const file of counted.files)
      assert.deepEqual({ lines: file.lines, statements: file.statements }, expected.get(file.name),
        file.name);
    const total = { lines: 0, statements: 0 };
    for (const { lines, statements } of expected.values()) {
      total.lines += lines;
      total.statements += statements;
    }
    assert.deepEqual({ lines: counted.lines, statements: counted.statements }, total);

    // The table shows what was resolved; the screen is the last file's; the copy control copies
    // the total.
    const rows = await tableRows(page);
    assert.deepEqual(rows.body, counted.files.map(
      (file) => [file.name, String(file.lines), String(file.statements)]));
    assert.deepEqual(rows.foot, ['Total', String(total.lines), String(total.statements)]);
    const last = order[order.length - 1];
    assertSameScreen(await ventrikScreen(page), await terminalScreen(last), last);
    await page.click('#ventrik-copy');
    await page.waitForFunction(
      () => !document.getElementById('ventrik-copied').hidden, { timeout: 5000 });
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
      String(total.statements));

    // One file counted afterwards puts the table away.
    await pickFile(page, names[0]);
    assert.equal(await tableRows(page), null);
  });

  test('a folder picked or dropped counts every file in it and its subfolders; a file that '
    + 'cannot be read is listed and left out', async () => {
    const folder = join(directory, 'PROGRAMS');
    const programs = {
      'PROGRAMS/MAIN.BAS': '10 CLS: PRINT "A:B"\r\n20 GOSUB 100\r\n100 RETURN\r\n',
      'PROGRAMS/LIB/ADD.BAS': '10 X = X + 1: Y = Y + 1\r\n20 REM x: y\r\n',
      'PROGRAMS/LIB/DEEP/STOP.BAS': '10 PRINT: PRINT\r\n\x1a20 END\r\n',
      'PROGRAMS/ZED.BAS': '10 END\r\n',
    };
    for (const [name, text] of Object.entries(programs)) {
      mkdirSync(dirname(join(directory, name)), { recursive: true });
      writeFileSync(join(directory, name), Buffer.from(text, 'latin1'));
    }
    const expected = [];
    for (const name of sortedNames(Object.keys(programs)))
      expected.push([name, await terminalCounts(name)]);
    const total = expected.reduce((sum, [, counts]) => ({
      lines: sum.lines + counts.lines, statements: sum.statements + counts.statements,
    }), { lines: 0, statements: 0 });
    const expectedRows = expected.map(
      ([name, counts]) => [name, String(counts.lines), String(counts.statements)]);

    const { page } = await ventrikPage();
    await page.click('#view-ventrik');
    const waitForTable = (rows) => page.waitForFunction((count) => {
      const table = document.querySelector('#ventrik-files table');
      return table && !document.getElementById('ventrik-files').hidden &&
        table.tBodies[0].rows.length === count;
    }, { timeout: 30000, polling: 50 }, rows);

    // Picked with the folder dialog.
    const folderInput = await page.$('#ventrik-folder');
    await folderInput.uploadFile(folder);
    await waitForTable(expectedRows.length);
    assert.deepEqual(await tableRows(page), {
      body: expectedRows, foot: ['Total', String(total.lines), String(total.statements)],
    });
    assertSameScreen(await ventrikScreen(page), await terminalScreen('PROGRAMS/ZED.BAS'),
      'the last file');

    // Dropped on the view: the same table, and the same screen.
    await page.evaluate(() => window.kovadrin.ventrik('OTHER.BAS', new Uint8Array([65, 10])));
    assert.equal(await tableRows(page), null);
    await dropPaths(page, [folder]);
    await waitForTable(expectedRows.length);
    assert.deepEqual(await tableRows(page), {
      body: expectedRows, foot: ['Total', String(total.lines), String(total.statements)],
    });
    assertSameScreen(await ventrikScreen(page), await terminalScreen('PROGRAMS/ZED.BAS'),
      'the last file, dropped');

    // A file that is gone by the time it is read is listed with the reason and left out; when it
    // is the last, the screen is the terminal program's for a file it cannot open.
    const goneName = 'ZZGONE.BAS';
    writeFileSync(join(directory, goneName), '10 PRINT\r\n');
    await page.evaluate(() => {
      const input = document.createElement('input');
      input.type = 'file';
      input.id = 'test-gone';
      input.hidden = true;
      document.body.appendChild(input);
    });
    await (await page.$('#test-gone')).uploadFile(join(directory, goneName));
    rmSync(join(directory, goneName));
    const counted = await page.evaluate((files) => window.kovadrin.ventrikFiles([
      ...files.map(([name, text]) => ({ name, bytes: [...text].map((c) => c.charCodeAt(0)) })),
      { name: 'ZZGONE.BAS', bytes: document.getElementById('test-gone').files[0] },
    ]), Object.entries(programs));
    assert.deepEqual({ lines: counted.lines, statements: counted.statements }, total);
    const gone = counted.files[counted.files.length - 1];
    assert.equal(gone.name, goneName);
    assert.equal(gone.lines, undefined);
    assert.ok(gone.error.length > 0);
    const rows = await tableRows(page);
    assert.deepEqual(rows.body.slice(0, -1), expectedRows);
    assert.deepEqual(rows.body[rows.body.length - 1], [goneName, `Can't open: ${gone.error}`]);
    assert.deepEqual(rows.foot, ['Total, without the 1 that cannot be read',
      String(total.lines), String(total.statements)]);
    assertSameScreen(await ventrikScreen(page), await terminalScreen(goneName),
      'the last file, unreadable');
  });
});

// Firefox's workers and its streams of files differ from chromium's.
describe('the VENTRIK view in Firefox', () => {
  const firefox = browserForTests({ browser: 'firefox' });

  test('several files at once count as the terminal program counts them', async () => {
    const { page } = await openFreshWorkbench(firefox.session);
    const expected = [];
    for (const [name, text] of kSmallPrograms) {
      writeFileSync(join(directory, name), Buffer.from(text, 'latin1'));
      expected.push({ name, ...await terminalCounts(name) });
    }
    const counted = await page.evaluate((files) => window.kovadrin.ventrikFiles(
      files.map(([name, bytes]) => ({ name, bytes }))),
    kSmallPrograms.map(([name, text]) => [name, [...Buffer.from(text, 'latin1')]]));
    assert.deepEqual(counted.files, expected.sort((a, b) => byName.compare(a.name, b.name)));
    assert.equal(counted.statements, expected.reduce((sum, file) => sum + file.statements, 0));
    assert.equal((await tableRows(page)).body.length, kSmallPrograms.length);
  });
});
