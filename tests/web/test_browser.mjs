// SPDX-License-Identifier: MIT
// The browser of a test file (or of a group of its tests): started before its tests, and after
// them every page it opened fresh is checked and the browser closed, with the temporary
// directories the tests made.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';

import { startBrowser } from './browser.mjs';

// Every page of the session's fresh ones kept to its own origin and its policy, and raised no
// error.
async function checkPages(session) {
  for (const { seen, page } of session.pages) {
    assert.deepEqual(seen.foreign, [], 'requests beyond the page\'s origin');
    assert.deepEqual(seen.violations, [], 'Content-Security-Policy violations');
    assert.deepEqual(seen.errors, [], 'errors in the page');
    assert.deepEqual(await page.evaluate(() => window.cspViolations), []);
  }
}

// Call at the top of a test file or in a describe(); `options` go to startBrowser.
export function browserForTests(options = {}) {
  let session = null;
  const directories = [];
  before(async () => {
    session = await startBrowser(options);
  });
  after(async () => {
    try {
      await checkPages(session);
    } finally {
      await session.close();
      for (const directory of directories) rmSync(directory, { recursive: true, force: true });
    }
  });
  return {
    get session() {
      return session;
    },
    // A directory of its own, removed after the tests.
    temporaryDirectory() {
      const directory = mkdtempSync(join(tmpdir(), 'kovadrin-web-'));
      directories.push(directory);
      return directory;
    },
  };
}
