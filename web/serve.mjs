// SPDX-License-Identifier: MIT
// Serves a folder of static files on 127.0.0.1, as any static host would, and prints the
// address. Used by `scripts/web.sh serve` and by the browser tests.
//
//   node web/serve.mjs FOLDER [PORT]
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.dat': 'application/octet-stream',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Starts serving `folder`; resolves to the server and its address once it listens. Every
// request is passed to `onRequest` (its method and path) first, when given; `headers` are
// sent with every file.
export function serve(folder, { port = 0, onRequest = null, headers = {} } = {}) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    if (onRequest) onRequest(request.method, request.url);
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      // A malformed escape (a lone "%") names no file.
      response.writeHead(400).end();
      return;
    }
    const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
    if (request.method !== 'GET' || (file !== root && !file.startsWith(root + sep))) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': kTypes[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ...headers,
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      done({ server, address: `http://127.0.0.1:${/** @type {import('node:net').AddressInfo} */ (server.address()).port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port = '8080'] = process.argv.slice(2);
  try {
    const { address } = await serve(folder || '.', { port: Number(port) });
    console.log(`KOVADRIN is served at ${address} (Ctrl-C stops the server)`);
  } catch (error) {
    const reason = error.code === 'EADDRINUSE'
      ? `port ${port} is in use; serve on another with scripts/web.sh serve PORT`
      : error.message;
    console.error(`KOVADRIN cannot be served: ${reason}`);
    process.exit(1);
  }
}
