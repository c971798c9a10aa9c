// The page's budgets: what it downloads before its first frame, and the arena's frame rate on a
// dense phone screen against a plain one, in the same page (the density switched under it), with
// the drawing resolution following the frame budget ("Graphics" auto).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";
import { PHONE, WEB_ROOT, launchBrowser, report, serveBuild, waitForFirstFrame } from "./browser.mjs";

// In KB of 1,024 bytes, as the measurements print them.
const GZIP_BUDGET_KB = 550;
const BROTLI_BUDGET_KB = 450;
const MIN_RATIO = 0.8;

// What comes after the first frame: the effects' sounds, the music, the day's board, the service
// worker, the big icons (as measure.mjs).
const afterFirstFrame = (name) => /^(music\.|sounds\.ogg$|board\.js$|sw\.js$|icon-192|icon-512|icon-maskable)/.test(name);

let served;
let browser;
before(async () => {
  served = await serveBuild();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  served?.server.close();
});

test(`the page before its first frame stays within ${GZIP_BUDGET_KB} KB gzip and ${BROTLI_BUDGET_KB} KB brotli`, () => {
  let gzip = 0, brotli = 0;
  for (const name of readdirSync(WEB_ROOT).filter((n) => !/\.(gz|br)$/.test(n) && !afterFirstFrame(n))) {
    const bytes = readFileSync(join(WEB_ROOT, name));
    gzip += gzipSync(bytes, { level: 9 }).length;
    brotli += brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  }
  console.log(`before the first frame: ${(gzip / 1024).toFixed(1)} KB gzip, ${(brotli / 1024).toFixed(1)} KB brotli`);
  assert.ok(gzip <= GZIP_BUDGET_KB * 1024, `${(gzip / 1024).toFixed(1)} KB gzip`);
  assert.ok(brotli <= BROTLI_BUDGET_KB * 1024, `${(brotli / 1024).toFixed(1)} KB brotli`);
});

test(`the arena at pixel ratio 3 draws at least ${MIN_RATIO} of its frame rate at ratio 1`, async () => {
  const context = await browser.newContext({ ...PHONE, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(served.url + "?scene=2");
  await waitForFirstFrame(page);
  const ratioTo = (dpr) => cdp.send("Emulation.setDeviceMetricsOverride",
    { width: PHONE.viewport.width, height: PHONE.viewport.height, deviceScaleFactor: dpr, mobile: true });
  // Frames a second over a few seconds, after the drawing resolution has had time to settle.
  const rate = async (dpr) => {
    await ratioTo(dpr);
    await page.waitForTimeout(4000);
    const before = (await report(page)).frame;
    const t0 = Date.now();
    await page.waitForTimeout(4000);
    return ((await report(page)).frame - before) / ((Date.now() - t0) / 1000);
  };
  // Taken in turn, so the match's course and the machine's load weigh on both alike.
  const rates = { 1: [], 3: [] };
  for (const dpr of [1, 3, 1, 3]) rates[dpr].push(await rate(dpr));
  const cost = await page.evaluate(() => window.tiltyardFrameCost());
  const sum = (xs) => xs.reduce((a, b) => a + b, 0);
  const ratio = sum(rates[3]) / sum(rates[1]);
  console.log(`arena frames a second at 1x ${rates[1].map((r) => r.toFixed(1)).join(", ")}, at 3x ${rates[3].map((r) => r.toFixed(1)).join(", ")}:` +
    ` ${ratio.toFixed(2)} (world drawn at ${cost.density.toFixed(2)} pixels a CSS pixel, ${cost.sceneWidth}x${cost.sceneHeight}, shadow map ${cost.shadowMapSize})`);
  const [width, dpr] = await page.evaluate(() => [document.getElementById("canvas").width, devicePixelRatio]);
  assert.equal(dpr, 3);
  assert.ok(width <= PHONE.viewport.width * 2, `the backing store stops at twice the CSS size (${width} pixels wide)`);
  assert.ok(ratio >= MIN_RATIO, `3x draws ${ratio.toFixed(2)} of 1x's frame rate`);
  await context.close();
});
