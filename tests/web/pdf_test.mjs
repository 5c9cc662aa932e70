// SPDX-License-Identifier: MIT
// The page's LPT1.PDF against the terminal program's, read back with pdftotext, and the page's
// downloads under the files' own names.
//
// Needs the page built (scripts/web.sh) and the native build's terminal helper
// (build/tests/web_terminal_screens); scripts/web.sh test runs these tests.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { openFreshWorkbench, waitForMainMenu } from './browser.mjs';
import { pageScreens, terminalScreens } from './key_script.mjs';
import { browserForTests } from './test_browser.mjs';

const kHere = dirname(fileURLToPath(import.meta.url));
const kSourceDir = resolve(kHere, '../..');
const kProposal = join(kHere, 'proposal.keys');
const kSample = readFileSync(join(kSourceDir, 'data', 'FILE.DAT'));
const kTolerance = 0.5;  // points

const chromium = browserForTests();
const temporaryDirectory = () => chromium.temporaryDirectory();

// A page in a browser context of its own, so its storage starts empty.
const freshWorkbench = () => openFreshWorkbench(chromium.session);

const kEntities = { '&lt;': '<', '&gt;': '>', '&quot;': '"', '&apos;': "'", '&amp;': '&' };

// A PDF as pdftotext reads it back: each page's size and words, each word with its box
// [xMin, yMin, xMax, yMax] in points. The reader must find nothing amiss.
function readPdf(file) {
  const read = spawnSync('pdftotext', ['-bbox', '-enc', 'UTF-8', file, '-'],
    { encoding: 'utf8', maxBuffer: 64 << 20 });
  assert.equal(read.status, 0, read.stderr);
  assert.equal(read.stderr, '', `pdftotext on ${file}`);
  const sheets = [];
  for (const line of read.stdout.split('\n')) {
    const page = line.match(/<page width="([\d.]+)" height="([\d.]+)">/);
    if (page) sheets.push({ size: [Number(page[1]), Number(page[2])], words: [] });
    const word = line.match(
      /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*)<\/word>/);
    if (word) {
      sheets.at(-1).words.push({
        text: word[5].replace(/&(lt|gt|quot|apos|amp);/g, (entity) => kEntities[entity]),
        box: word.slice(1, 5).map(Number),
      });
    }
  }
  return sheets;
}

// Both PDFs have the same pages, and on each the same words in the same places.
function assertTypesetAlike(actual, expected) {
  assert.equal(actual.length, expected.length, 'pages');
  actual.forEach((page, number) => {
    assert.deepEqual(page.size, expected[number].size, `page ${number + 1}: size`);
    assert.deepEqual(page.words.map((word) => word.text),
      expected[number].words.map((word) => word.text), `page ${number + 1}: words`);
    page.words.forEach((word, index) => {
      const want = expected[number].words[index];
      const off = Math.max(...word.box.map((edge, side) => Math.abs(edge - want.box[side])));
      assert.ok(off <= kTolerance, `page ${number + 1}, "${word.text}": ` +
        `[${word.box}] is ${off.toFixed(3)} pt from [${want.box}]`);
    });
  });
}

// The page's LPT1.PDF, written to a file in `directory`; null when there is none.
async function pagePdf(page, directory) {
  const bytes = await page.evaluate(async () => {
    const pdf = await window.kovadrin.readFile('LPT1.PDF');
    return pdf && [...pdf];
  });
  if (bytes === null) return null;
  const file = join(directory, 'page.pdf');
  writeFileSync(file, Buffer.from(bytes));
  return file;
}

// The files the page fetched so far.
const fetched = (page) => page.evaluate(
  () => performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname));

// A letterhead of five fields.
const letterhead = (fields) =>
  Buffer.from(`${fields.map((field) => `"${field}"`).join(',')}\r\n`);

// Lines long enough to fill more than one 66-line sheet once the printer wraps them at 80
// columns: box-drawing characters, and every character of code page 437 beyond ASCII.
const kBoxes = '╔═╦═╗║ ║╠═╬═╣╚═╩═╝─│┌┬┐├┼┤└┴┘░▒▓█▄▌▐▀';
const kBeyondAscii = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const kLongLetterhead = letterhead([
  kBoxes.repeat(40).slice(0, 1000), kBeyondAscii.repeat(8), 'word '.repeat(200), 'Suite 4',
  '(503) 555-0142',
]);

const kFormFeedLetterhead = letterhead([
  'Northwind\fEstimating', '1200 Quarry Lane', '', 'Millbrook, OR', '555-0142',
]);

describe('LPT1.PDF in the page', () => {
  for (const { what, file, sheets } of [
    { what: 'a one-sheet proposal', file: kSample, sheets: 1 },
    { what: 'a proposal continued on the next sheet, in box-drawing and every character of ' +
      'the code page', file: kLongLetterhead, sheets: 2 },
    // The firm's name, with its form feed, stands at the top and under the signature.
    { what: 'a proposal whose letterhead item holds a form feed, on the sheets its form feeds ' +
      'make', file: kFormFeedLetterhead, sheets: 3 },
  ]) {
    test(`${what} is typeset as the terminal program's: every word in its place`, async () => {
      const directory = temporaryDirectory();
      writeFileSync(join(directory, 'FILE.DAT'), file);
      const terminal = terminalScreens(kProposal, directory);
      const { page } = await freshWorkbench();
      await page.evaluate((bytes) => window.kovadrin.writeFile('FILE.DAT', new Uint8Array(bytes)),
        [...file]);
      await pageScreens(kProposal, page);
      await terminal;

      const expected = readPdf(join(directory, 'LPT1.PDF'));
      assert.equal(expected.length, sheets);
      const words = expected.flatMap((sheet) => sheet.words.map((word) => word.text)).join(' ');
      assert.match(words, /"inventory" \\ stock/);
      if (file === kLongLetterhead) assert.ok(words.includes('╔═╦═╗') && words.includes('αß'));
      assertTypesetAlike(readPdf(await pagePdf(page, directory)), expected);
    });
  }
});

describe('the page\'s downloads', () => {
  test('LPT1.TXT, LPT1.PDF and FILE.DAT download under their own names; the PDF\'s tools '
    + 'load only when it is asked for', async () => {
    const { page } = await freshWorkbench();
    await waitForMainMenu(page);
    const directory = temporaryDirectory();
    assert.equal(await pagePdf(page, directory), null, 'nothing printed yet');

    const printed = Buffer.from('  ╔═══╗ Zoë\r\n  ║ 1 ║\r\n\f\r\n');
    await page.evaluate((bytes) => window.kovadrin.writeFile('LPT1.TXT', new Uint8Array(bytes)),
      [...printed]);
    assert.deepEqual((await fetched(page)).filter((path) => /jspdf|\.ttf$/.test(path)), []);

    const downloads = temporaryDirectory();
    const cdp = await page.createCDPSession();
    await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    for (const button of ['#download-printout', '#download-pdf', '#save-letterhead'])
      await page.click(button);
    const names = ['FILE.DAT', 'LPT1.PDF', 'LPT1.TXT'];
    for (let waited = 0; readdirSync(downloads).sort().join() !== names.join(); waited += 50) {
      assert.ok(waited < 20000, `downloaded: ${readdirSync(downloads)}`);
      await new Promise((done) => setTimeout(done, 50));
    }
    assert.deepEqual(readFileSync(join(downloads, 'LPT1.TXT')), printed);
    assert.deepEqual(readFileSync(join(downloads, 'FILE.DAT')), kSample);
    const pdf = readPdf(join(downloads, 'LPT1.PDF'));
    assert.deepEqual(pdf[0].words.map((word) => word.text), ['╔═══╗', 'Zoë', '║', '1', '║']);
    assert.ok((await fetched(page)).includes('/jspdf.umd.min.js'));
  });
});
