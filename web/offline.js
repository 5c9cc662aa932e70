// SPDX-License-Identifier: MIT
// Registers the service worker that keeps the page's files for use without a network
// (web/service-worker.js). When a new version of the site has been fetched, a line in the
// tool bar offers it; otherwise it takes over once this version's pages are all closed.
'use strict';

(() => {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  const notice = document.getElementById('update');
  let updating = false;

  const offer = (worker) => {
    notice.hidden = false;
    document.getElementById('use-update').addEventListener('click', () => {
      updating = true;
      worker.postMessage('use-new-version');
    }, { once: true });
  };
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (updating) location.reload();
  });

  navigator.serviceWorker.register('service-worker.js').then((registration) => {
    // A new version waits only while an older one controls the page.
    if (registration.waiting && navigator.serviceWorker.controller) offer(registration.waiting);
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
      });
    });
  }).catch((error) => console.warn(`No offline copy: ${error.message}`));
})();
