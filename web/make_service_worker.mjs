// SPDX-License-Identifier: MIT
// Writes the site's service worker: web/service-worker.js with the list of the site's files
// and a hash of their bytes, so that a new build replaces the old cache whole.
//
//   node web/make_service_worker.mjs SITE
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const kWorker = 'service-worker.js';
const kSitePlaceholder = "const kSite = { version: 'unbuilt', files: [] };";

const site = process.argv[2];
if (!site) throw new Error('usage: node web/make_service_worker.mjs SITE');

const files = readdirSync(site, { withFileTypes: true })
  .filter((entry) => entry.isFile() && entry.name !== kWorker)
  .map((entry) => entry.name)
  .sort();
const hash = createHash('sha256');
for (const file of files) {
  hash.update(`${file}\0`);
  hash.update(readFileSync(join(site, file)));
}
const version = hash.digest('hex').slice(0, 16);

const template = readFileSync(join(dirname(fileURLToPath(import.meta.url)), kWorker), 'utf8');
if (!template.includes(kSitePlaceholder)) throw new Error(`${kWorker} has no site list to fill`);
// The folder itself is asked for as ./, and served as index.html.
const listed = JSON.stringify({ version, files: ['./', ...files] });
writeFileSync(join(site, kWorker), template.replace(kSitePlaceholder, `const kSite = ${listed};`));
console.log(`${kWorker}: ${files.length} files, version ${version}`);
