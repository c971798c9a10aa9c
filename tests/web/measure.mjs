// Measures the browser build (not a test: figures for the README). Prints the download sizes
// raw and gzip -9, the time from navigation to the first drawn frame (median of cold loads:
// a new browser each time, and a new empty profile in a running browser), and frames per
// second in the arena at a phone's viewport, with what a frame costs in play (logic and physics)
// and in drawing. Usage: node measure.mjs [LOADS]   (TILTYARD_WEB_ROOT=DIR measures another build)
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";
import { PHONE, WEB_ROOT, launchBrowser, report, serveBuild, waitForFirstFrame } from "./browser.mjs";

const loads = Number(process.argv[2]) || 7;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => (n / 1024).toFixed(1) + " KB";

console.log("Downloads (raw, gzip -9, brotli -q 11):");
let raw = 0, packed = 0, brotli = 0, firstRaw = 0, firstPacked = 0, firstBrotli = 0;
// The effects' sounds, the music and the day's board come after the first frame; the service
// worker and the big icons after the load.
const afterFirstFrame = (name) => /^(music\.|sounds\.ogg$|board\.js$|sw\.js$|icon-192|icon-512|icon-maskable)/.test(name);
// The compressed copies beside each file are what a host may send instead, not more to download.
for (const name of readdirSync(WEB_ROOT).filter((n) => !/\.(gz|br)$/.test(n)).sort()) {
  const bytes = readFileSync(join(WEB_ROOT, name));
  const gz = gzipSync(bytes, { level: 9 }).length;
  const br = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  raw += bytes.length;
  packed += gz;
  brotli += br;
  if (!afterFirstFrame(name)) {
    firstRaw += bytes.length;
    firstPacked += gz;
    firstBrotli += br;
  }
  console.log(`  ${name.padEnd(30)} ${kb(bytes.length).padStart(10)} ${kb(gz).padStart(10)} ${kb(br).padStart(10)}`);
}
console.log(`  ${"before the first frame".padEnd(30)} ${kb(firstRaw).padStart(10)} ${kb(firstPacked).padStart(10)} ${kb(firstBrotli).padStart(10)}`);
console.log(`  ${"all".padEnd(30)} ${kb(raw).padStart(10)} ${kb(packed).padStart(10)} ${kb(brotli).padStart(10)}`);

const served = await serveBuild();

async function firstFrame(browser, phone) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(served.url);
  await waitForFirstFrame(page);
  const ms = await page.evaluate(() => window.tiltyardFirstFrame);
  await context.close();
  return ms;
}

for (const dpr of [PHONE.deviceScaleFactor, 1]) {
  const phone = { ...PHONE, deviceScaleFactor: dpr };
  const coldBrowser = [];
  for (let i = 0; i < loads; i++) {
    const browser = await launchBrowser();
    coldBrowser.push(await firstFrame(browser, phone));
    await browser.close();
  }
  const browser = await launchBrowser();
  await firstFrame(browser, phone);  // starts the browser's graphics process
  const warmBrowser = [];
  for (let i = 0; i < loads; i++) warmBrowser.push(await firstFrame(browser, phone));
  await browser.close();
  console.log(`Navigation to first frame, ${phone.viewport.width}x${phone.viewport.height} at ${dpr}x, median of ${loads}:`);
  console.log(`  new browser each load:        ${median(coldBrowser).toFixed(0)} ms  (${coldBrowser.map((x) => x.toFixed(0)).join(", ")})`);
  console.log(`  new profile, running browser: ${median(warmBrowser).toFixed(0)} ms  (${warmBrowser.map((x) => x.toFixed(0)).join(", ")})`);
}

const browser = await launchBrowser();
for (const dpr of [PHONE.deviceScaleFactor, 1]) {
  const context = await browser.newContext({ ...PHONE, deviceScaleFactor: dpr });
  const page = await context.newPage();
  await page.goto(served.url + "?scene=2");
  await waitForFirstFrame(page);
  await page.waitForTimeout(1000);
  const before = await report(page);
  const t0 = Date.now();
  await page.waitForTimeout(5000);
  const afterReport = await report(page);
  const fps = (afterReport.frame - before.frame) / ((Date.now() - t0) / 1000);
  const cost = await page.evaluate(() => window.tiltyardFrameCost());
  console.log(`Arena, ${PHONE.viewport.width}x${PHONE.viewport.height} at ${dpr}x: ${fps.toFixed(1)} frames per second;` +
    ` a frame (mean of ${cost.frames}) ${cost.frame.toFixed(2)} ms: play ${cost.play.toFixed(2)} ms (${cost.playPerGameSecond.toFixed(1)} ms a game second), drawing ${cost.draw.toFixed(2)} ms`);
  await context.close();
}
await browser.close();
served.server.close();
