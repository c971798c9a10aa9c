// The daily challenge in the page: ?daily=DATE opens that day's arena match (the seed the
// desktop game plays for that date), and at the match's end the page shows the share text with
// a link back to the same day.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { PHONE, launchBrowser, report, serveBuild, waitForFirstFrame } from "./browser.mjs";

const GAME = fileURLToPath(new URL("../../build/release/src/app/tiltyard", import.meta.url));
const DAY = "2026-12-31";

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

// A returning player's phone opening `query`, with a three-second countdown served beside the
// page (no service worker, which would fetch past the route).
async function openDaily(query) {
  const context = await browser.newContext({ ...PHONE, serviceWorkers: "block" });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  await page.route("**/short.json", (route) => route.fulfill({ contentType: "application/json", body: '{"timer": 3}' }));
  await page.goto(served.url);
  await page.evaluate(() => localStorage.setItem("tiltyard.settings", JSON.stringify({ PlayerName: "Ada", tutorial: 3 })));
  await page.goto(served.url + query);
  await waitForFirstFrame(page);
  return { context, page, problems };
}

// The seed the desktop game gives the day's challenge, where the native build is at hand.
function desktopSeed(day) {
  if (!existsSync(GAME)) return null;
  const data = mkdtempSync(join(tmpdir(), "tiltyard-daily-"));
  try {
    const run = spawnSync(GAME, ["--headless", "--daily", "--date", day, "--seconds", "0.1", "--report", "-", "--data-dir", data], {
      encoding: "utf8",
    });
    assert.equal(run.status, 0, run.stderr);
    return JSON.parse(run.stdout).seed;
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

test("?daily=DATE opens that day's match, and its end shows the share text and the day's link", async () => {
  const { context, page, problems } = await openDaily(`?daily=${DAY}&tuning=short.json`);
  const opened = await report(page);
  assert.equal(opened.scene.name, "Arena", "straight into the match, past the start scene");
  const seed = desktopSeed(DAY);
  if (seed !== null) assert.equal(opened.seed, seed, "the same match as the desktop's for that day");

  const shared = page.locator("#daily-share");
  await shared.waitFor({ state: "visible", timeout: 60000 });
  const ended = await report(page);
  assert.equal(ended.gameState, "Win");
  const text = await page.locator("#daily-text").textContent();
  assert.equal(text, ended.results.share);
  const figures = new RegExp(`^Tiltyard daily ${DAY}: ${ended.results.rank}(st|nd|rd|th) of ${ended.results.riders}, ${ended.results.points} points?$`);
  assert.match(text, figures);
  const link = await page.locator("#daily-link").getAttribute("href");
  assert.equal(new URL(link).search, `?daily=${DAY}`);
  assert.deepEqual(problems, []);
  await context.close();

  // The link opens the same day's match again; another day is another match.
  const again = await openDaily(new URL(link).search);
  assert.equal((await report(again.page)).seed, opened.seed);
  await again.context.close();
  const nextDay = await openDaily("?daily=2027-01-01");
  assert.equal((await report(nextDay.page)).scene.name, "Arena");
  assert.notEqual((await report(nextDay.page)).seed, opened.seed);
  await nextDay.context.close();
});
