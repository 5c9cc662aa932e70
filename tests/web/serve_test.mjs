// SPDX-License-Identifier: MIT
// The page's server (web/serve.mjs): a malformed request is answered and serving goes on; a
// port in use is said in one line.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { request } from 'node:http';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const kWebDir = resolve(dirname(fileURLToPath(import.meta.url)), '../../web');
const { serve } = await import(join(kWebDir, 'serve.mjs'));

const statusOf = (address, path) => new Promise((done, fail) => {
  const asked = request(new URL(address), { path }, (response) => {
    response.resume();
    done(response.statusCode);
  });
  asked.on('error', fail);
  asked.end();
});

test('malformed escapes are answered 400 and the server goes on', { timeout: 10000 }, async () => {
  const { server, address } = await serve(kWebDir);
  try {
    for (const path of ['/%', '/%zz', '/index.html%E0%A4%A'])
      assert.equal(await statusOf(address, path), 400, path);
    assert.equal(await statusOf(address, '/index.html'), 200);
    assert.equal(await statusOf(address, '/%69ndex.html'), 200);
  } finally {
    await new Promise((done) => server.close(done));
  }
});

test('a port in use is one line naming the way to choose another', async () => {
  const { server, address } = await serve(kWebDir);
  try {
    const port = new URL(address).port;
    const outcome = await new Promise((done) => {
      execFile(process.execPath, [join(kWebDir, 'serve.mjs'), kWebDir, port],
        (error, stdout, stderr) => done({ code: error?.code, stdout, stderr }));
    });
    assert.equal(outcome.code, 1);
    assert.equal(outcome.stdout, '');
    assert.match(outcome.stderr, /^[^\n]*port \d+ is in use[^\n]*scripts\/web\.sh serve PORT\n$/);
  } finally {
    await new Promise((done) => server.close(done));
  }
});
