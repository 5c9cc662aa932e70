// SPDX-License-Identifier: MIT
// Writes the page's icon from one picture on a 16x16 grid: icon.svg (the favicon and the
// installed page's icon) and icon-192.png and icon-512.png for browsers that want pixels.
//
//   node web/make_icons.mjs SITE
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

// A yellow K in a cyan frame on the workbench's blue.
const kPicture = [
  'cccccccccccccccc',
  'c..............c',
  'c..............c',
  'c..yy.....yy...c',
  'c..yy....yy....c',
  'c..yy...yy.....c',
  'c..yy..yy......c',
  'c..yyyyy.......c',
  'c..yyyyy.......c',
  'c..yy..yy......c',
  'c..yy...yy.....c',
  'c..yy....yy....c',
  'c..yy.....yy...c',
  'c..............c',
  'c..............c',
  'cccccccccccccccc',
];
const kColours = { '.': [0x00, 0x00, 0xaa], c: [0x55, 0xff, 0xff], y: [0xff, 0xff, 0x55] };
/** @param {number[]} rgb */
const hex = ([r, g, b]) => `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('')}`;

const svg = () => {
  const cells = [];
  kPicture.forEach((row, y) => [...row].forEach((cell, x) => {
    if (cell === '.') return;
    cells.push(`<rect x="${x}" y="${y}" width="1" height="1" fill="${hex(kColours[cell])}"/>`);
  }));
  return '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" ' +
    `shape-rendering="crispEdges"><rect width="16" height="16" fill="${hex(kColours['.'])}"/>` +
    `${cells.join('')}</svg>\n`;
};

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes) => {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
const chunk = (type, data) => {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
};
// The picture at `size` pixels (a multiple of 16), as an RGB PNG.
const png = (size) => {
  const scale = size / kPicture.length;
  const rows = [];
  for (let y = 0; y < size; ++y) {
    const row = Buffer.alloc(1 + size * 3);  // filter byte 0, then the pixels
    for (let x = 0; x < size; ++x) {
      const colour = kColours[kPicture[Math.floor(y / scale)][Math.floor(x / scale)]];
      row.set(colour, 1 + x * 3);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits, RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
};

const site = process.argv[2];
if (!site) throw new Error('usage: node web/make_icons.mjs SITE');
writeFileSync(join(site, 'icon.svg'), svg());
for (const size of [192, 512]) writeFileSync(join(site, `icon-${size}.png`), png(size));
