// Draws the game's icon (a lance across a shield on the arena's night blue) into PNG files:
// icon-192.png and icon-512.png for the page and the home screen, icon-maskable-512.png with
// the emblem inside the safe circle. Usage: node scripts/web-icons.mjs OUT_DIR
import { writeFileSync, renameSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

const BACKGROUND = [29, 42, 58];
const SHIELD = [214, 64, 52];
const RIM = [244, 196, 64];
const LANCE = [240, 236, 226];

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
function png(size, rgb) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bit depth
  header[9] = 2;  // RGB
  const raw = Buffer.alloc((size * 3 + 1) * size);
  for (let y = 0; y < size; y++) rgb.copy(raw, y * (size * 3 + 1) + 1, y * size * 3, (y + 1) * size * 3);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// Signed distances in emblem units (the emblem spans -1..1); negative inside.
function shield(x, y) {
  // Straight sides down from a flat top, curving in to a point at the bottom.
  const halfWidth = y >= -0.1 ? 0.62 : 0.62 * Math.sqrt(Math.max(0, (y + 0.95) / 0.85));
  return Math.max(Math.abs(x) - halfWidth, y - 0.72, -0.95 - y);
}
function lance(x, y) {
  // A long taper from the lower left to the upper right, with a guard near the grip.
  const c = Math.SQRT1_2;
  const u = (x + y) * c;   // along the lance
  const v = (y - x) * c;   // across it
  const half = 0.02 + 0.1 * Math.min(1, Math.max(0, (0.95 - u) / 1.6));
  const shaft = Math.max(Math.abs(v) - half, Math.abs(u) - 0.98);
  const guard = Math.max(Math.abs(v) - 0.2, Math.abs(u + 0.55) - 0.05);
  return Math.min(shaft, guard);
}
function mix(a, b, t) {
  return a.map((v, i) => v + (b[i] - v) * t);
}
function draw(size, emblemScale) {
  const rgb = Buffer.alloc(size * size * 3);
  const pixel = 2 / (size * emblemScale);  // emblem units per pixel
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      const x = ((px + 0.5) / size * 2 - 1) / emblemScale;
      const y = (1 - (py + 0.5) / size * 2) / emblemScale;
      let color = BACKGROUND;
      const s = shield(x, y);
      color = mix(color, RIM, Math.min(1, Math.max(0, 0.5 - s / pixel)));
      color = mix(color, SHIELD, Math.min(1, Math.max(0, 0.5 - (s + 0.07) / pixel)));
      color = mix(color, LANCE, Math.min(1, Math.max(0, 0.5 - lance(x, y) / pixel)));
      rgb[(py * size + px) * 3] = Math.round(color[0]);
      rgb[(py * size + px) * 3 + 1] = Math.round(color[1]);
      rgb[(py * size + px) * 3 + 2] = Math.round(color[2]);
    }
  }
  return png(size, rgb);
}

const out = process.argv[2];
if (!out) {
  console.error("usage: node scripts/web-icons.mjs OUT_DIR");
  process.exit(2);
}
for (const [name, size, scale] of [["icon-192.png", 192, 0.85], ["icon-512.png", 512, 0.85], ["icon-maskable-512.png", 512, 0.62]]) {
  const file = join(out, name);
  writeFileSync(file + ".tmp", draw(size, scale));
  renameSync(file + ".tmp", file);
}
