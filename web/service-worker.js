// SPDX-License-Identifier: MIT
// Keeps the page's own files in the browser, so that after the first visit the page opens and
// runs with no network. Each build of the site has its own cache, named for a hash of its
// files: a new build's worker fills its cache beside the old one and waits until the old
// version's pages are closed, or until a page asks for it (the page offers "Use it now"); it
// then deletes the old cache, so the old and the new files never mix.
'use strict';

// scripts/web.sh writes the site's files and their hash here (web/make_service_worker.mjs).
const kSite = { version: 'unbuilt', files: [] };

// The worker's own scope, typed as the service worker it is.
const worker = /** @type {ServiceWorkerGlobalScope} */ (/** @type {unknown} */ (self));

const kCachePrefix = 'kovadrin-';
const kCache = kCachePrefix + kSite.version;

worker.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) =>
    cache.addAll(kSite.files.map((file) => new Request(file, { cache: 'reload' })))));
});

worker.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kCachePrefix) && name !== kCache) await caches.delete(name);
    }
    await worker.clients.claim();
  })());
});

worker.addEventListener('message', (event) => {
  if (event.data === 'use-new-version') worker.skipWaiting();
});

// The site's files from the cache (a page's query, such as ?clock=, aside); anything else
// from the network.
worker.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== worker.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    return (await cache.match(request, { ignoreSearch: true })) || fetch(request);
  })());
});
