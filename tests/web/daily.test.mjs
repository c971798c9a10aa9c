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
  assert.equal(await page.evaluate(() => location.search), "?tuning=short.json", "the day is read off the address");
  const seed = desktopSeed(DAY);
  if (seed !== null) assert.equal(opened.seed, seed, "the same match as the desktop's for that day");

  const shared = page.locator("#daily-share");
  await shared.waitFor({ state: "visible", timeout: 60000 });
  const ended = await report(page);
  assert.equal(ended.gameState, "Win");
  const text = await page.locator("#daily-text").textContent();
  assert.equal(text, ended.results.share);
  const figures = new RegExp(`^Tiltyard daily ${DAY}: =?${ended.results.rank}(st|nd|rd|th) of ${ended.results.riders}, ${ended.results.points} points?$`);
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

// Where a widget is on the page from its reference position (reference pixels, origin bottom
// left; the page's shorter side is 1080 of them), anchored to the bottom or the middle.
function onPage(position, { width, height }, middle = false) {
  const scale = Math.min(width, height) / 1080;
  const y = middle ? height / 2 - (position[1] - 960) * scale : height - position[1] * scale;
  return { x: width / 2 + (position[0] - 540) * scale, y };
}
async function tapObject(page, name, middle = false) {
  const found = (await report(page, true)).objects.find((o) => o.name === name);
  assert.ok(found, `${name} is on the screen`);
  const at = onPage(found.position, page.viewportSize(), middle);
  await page.touchscreen.tap(at.x, at.y);
}
const shownObjects = async (page) => new Set((await report(page, true)).objects.map((o) => o.name));

// A phone that has never played: `share` says whether the browser has navigator.share (a spy
// that keeps what it was handed) or only the clipboard.
async function freshPhone(share) {
  const context = await browser.newContext({ ...PHONE, serviceWorkers: "block" });
  if (!share) await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.url });
  await context.addInitScript((withShare) => {
    window.sharedTexts = [];
    if (withShare) navigator.share = (data) => { window.sharedTexts.push(data); return Promise.resolve(); };
    else delete Navigator.prototype.share;
  }, share);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  await page.route("**/short.json", (route) => route.fulfill({ contentType: "application/json", body: '{"timer": 3}' }));
  return { context, page, problems };
}

test("a newcomer's daily link names a rider and shows the rules card first; the end offers Share", async () => {
  const { context, page, problems } = await freshPhone(true);
  await page.goto(served.url + `?daily=${DAY}&tuning=short.json`);
  await waitForFirstFrame(page);
  assert.equal(await page.evaluate(() => location.search), "?tuning=short.json", "the address is cleared of the day");
  assert.equal((await report(page)).scene.name, "StartScene", "a newcomer names a rider first");
  let shown = await shownObjects(page);
  assert.ok(shown.has("NameField") && shown.has("RollButton"), "the name step");
  assert.ok(!shown.has("RulesCard"));

  await tapObject(page, "PlayButton");
  await page.waitForFunction(() => window.tiltyardReport(true).objects.some((o) => o.name === "RulesCard"), null, { timeout: 20000 });
  shown = await shownObjects(page);
  for (const line of ["RulesTitle", "RulesLine0", "RulesLine1", "RulesLine2", "RulesLine3", "RulesButton"]) assert.ok(shown.has(line), line);
  assert.equal((await report(page)).scene.name, "StartScene", "the rules come before the match");
  await tapObject(page, "RulesButton", true);
  await page.waitForFunction(() => window.tiltyardReport().scene.name === "Arena", null, { timeout: 20000 });
  await page.locator("#daily-share").waitFor({ state: "visible", timeout: 60000 });
  const ended = await report(page);
  assert.match(ended.results.share, new RegExp(`^Tiltyard daily ${DAY}: `));
  assert.ok(await page.locator("#more").isVisible(), "the replay sits behind More");
  assert.ok(!(await page.locator("#replay-download").isVisible()));
  await page.locator("#daily-button").tap();
  const sharedTexts = await page.evaluate(() => window.sharedTexts);
  assert.equal(sharedTexts.length, 1);
  assert.equal(sharedTexts[0].text, ended.results.share);
  assert.equal(new URL(sharedTexts[0].url).search, `?daily=${DAY}`);
  // The text can be selected and stays clear of the leaderboard at the top.
  assert.equal(await page.locator("#daily-share").evaluate((e) => getComputedStyle(e).userSelect), "text");
  const box = await page.locator("#daily-share").boundingBox();
  assert.ok(box.y > page.viewportSize().height / 2, JSON.stringify(box));
  assert.deepEqual(problems, []);
  await context.close();
});

test("without navigator.share, Share copies the text and the link and says so", async () => {
  const { context, page, problems } = await freshPhone(false);
  await page.goto(served.url);
  await page.evaluate(() => localStorage.setItem("tiltyard.settings", JSON.stringify({ PlayerName: "Ada", tutorial: 3 })));
  await page.goto(served.url + `?daily=${DAY}&tuning=short.json`);
  await waitForFirstFrame(page);
  assert.equal((await report(page)).scene.name, "Arena", "a returning player rides at once");
  await page.locator("#daily-share").waitFor({ state: "visible", timeout: 60000 });
  const ended = await report(page);
  await page.locator("#daily-button").tap();
  await page.locator("#share-note", { hasText: "Copied" }).waitFor({ timeout: 5000 });
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.ok(copied.startsWith(ended.results.share + " "), copied);
  assert.equal(new URL(copied.slice(ended.results.share.length + 1)).search, `?daily=${DAY}`);
  assert.deepEqual(problems, []);
  await context.close();
});
