// SPDX-License-Identifier: MIT
// Key scripts (their commands are listed in terminal_screens.cpp), played in the terminal
// program on a pseudo-terminal and in the web page with real key events: each gives the screen
// at every check of the script.
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { kPrompt, waitForText } from './browser.mjs';

const kSourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const kBuildDir = resolve(kSourceDir, process.env.KOVADRIN_BUILD || 'build');
const kTerminalScreens = join(kBuildDir, 'tests', 'web_terminal_screens');
const kStillTime = 300;

// Plays a key script in the terminal program in `directory`: the screens of its checks.
export async function terminalScreens(script, directory) {
  const { stdout } = await promisify(execFile)(kTerminalScreens, [script, directory], {
    maxBuffer: 64 << 20,
  });
  return stdout.trim().split('\n').map((line) => JSON.parse(line));
}

export const screenOf = (page) => page.evaluate(() => window.kovadrin.screen());

// Waits until the screen stays the same for kStillTime.
export async function settle(page) {
  let last = JSON.stringify(await screenOf(page));
  for (let still = 0; still < kStillTime; still += 50) {
    await new Promise((done) => setTimeout(done, 50));
    const now = JSON.stringify(await screenOf(page));
    if (now !== last) still = -50;
    last = now;
  }
}

export async function pressKey(page, name) {
  const keys = name.split('+');
  const main = keys.pop();
  for (const modifier of keys) await page.keyboard.down(modifier);
  // Firefox's driver knows the space bar only by its character.
  const key = main === 'Space' ? ' ' : main;
  await page.keyboard.press(key.length === 1 ? key.toLowerCase() : key);
  for (const modifier of keys.reverse()) await page.keyboard.up(modifier);
}

// Plays the script in the page with real key events; returns the screen of every check.
export async function pageScreens(script, page) {
  const screens = [];
  const lines = readFileSync(script, 'utf8').split('\n');
  for (let index = 0; index < lines.length; ++index) {
    const line = lines[index];
    if (line === '' || line.startsWith('#')) continue;
    const space = line.indexOf(' ');
    const command = space < 0 ? line : line.slice(0, space);
    const argument = space < 0 ? '' : line.slice(space + 1);
    if (command === 'text') {
      await page.keyboard.type(argument);
      continue;
    }
    if (command === 'key') {
      await pressKey(page, argument);
      continue;
    }
    if (command === 'wait') {
      const [, row, column, text] = argument.match(/^(\d+) (\d+) (.*)$/);
      await waitForText(page, Number(row), Number(column), text, 20000);
    } else if (command === 'menu') {
      await page.waitForFunction((prompt) => {
        const screen = window.kovadrin.screen();
        return screen.rows[12].substr(19, prompt.length) === prompt && screen.cursor.visible &&
          screen.cursor.row === 13;
      }, { timeout: 20000, polling: 20 }, kPrompt);
    } else if (command === 'exit') {
      await page.waitForFunction((code) => window.kovadrin.exited() === code,
        { timeout: 20000, polling: 20 }, Number(argument));
    } else if (command !== 'settle') {
      throw new Error(`script line ${index + 1}: no such command ${command}`);
    }
    await settle(page);
    screens.push({ line: index + 1, ...await screenOf(page) });
  }
  return screens;
}
