// What a phone player holds beside the stick: the pause button, the mute key, and the
// vibrations the game asks the browser for.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { PHONE, launchBrowser, report, serveBuild, waitForFirstFrame } from "./browser.mjs";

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

// Stored settings for the visit, and an optional stand-in for navigator.vibrate: "spy" records
// the patterns asked for, "none" takes the function away as a browser without one would.
async function open(address, { settings = {}, vibrate = "spy", device = PHONE } = {}) {
  // The page's own route serves the tuning below; a service worker would fetch past it.
  const context = await browser.newContext({ ...device, serviceWorkers: "block" });
  await context.addInitScript(([stored, kind]) => {
    localStorage.setItem("tiltyard.settings", JSON.stringify(stored));
    window.vibrations = [];
    if (kind === "spy") navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
    if (kind === "none") delete Navigator.prototype.vibrate;
  }, [{ PlayerName: "Ada", tutorial: 3, ...settings }, vibrate]);
  const page = await context.newPage();
  await page.route("**/fierce.json", (route) => route.fulfill({ contentType: "application/json", body: FIERCE }));
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  await page.goto(served.url + address);
  await waitForFirstFrame(page);
  return { context, page, problems };
}

// Quick bots that see far, no props and a four-second countdown: an idle player is soon
// knocked out, or, with nobody scoring, wins when the countdown ends; either vibrates. A slow
// machine draws few frames a second, so the match must be short in game time.
const FIERCE = JSON.stringify({ botSpeed: 16, botDistanceTargeting: 30, propCount: 0, timer: 4 });
const FIERCE_ARENA = "?scene=2&seed=3&tuning=fierce.json";

// The pause button's centre: 80 x 216 reference pixels in from the top right corner, the
// page's shorter side being 1080 of them.
function pauseButton({ width, height }) {
  const scale = Math.min(width, height) / 1080;
  return { x: width - 80 * scale, y: 216 * scale };
}

describe("a phone's hands on the game", () => {
  for (const viewport of [{ width: 360, height: 640 }, { width: 640, height: 360 }]) {
    test(`a tap on the pause button opens the panel (${viewport.width}x${viewport.height})`, async () => {
      const { context, page, problems } = await open("?scene=2&seed=3", { device: { ...PHONE, viewport } });
      const at = pauseButton(viewport);
      await page.touchscreen.tap(at.x, at.y);
      await page.waitForFunction(() => window.tiltyardReport().paused, null, { timeout: 10000 });
      const shown = (await report(page, true)).objects.map((o) => o.name);
      for (const name of ["ResumeButton", "VibrationButton", "PlaceButton", "MainMenuButton"]) assert.ok(shown.includes(name), name);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  test("M mutes in the page, and the pause panel tells of it", async () => {
    const { context, page, problems } = await open("?scene=3");
    assert.equal(await page.evaluate(() => window.tiltyardMuted()), false);
    await page.keyboard.press("m");
    await page.waitForFunction(() => window.tiltyardMuted(), null, { timeout: 5000 });
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => window.tiltyardReport().paused, null, { timeout: 5000 });
    await page.keyboard.press("m");
    await page.waitForFunction(() => !window.tiltyardMuted(), null, { timeout: 5000 });
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("the game's vibrations reach navigator.vibrate, not with Vibration off, and nothing breaks without it", async () => {
    const felt = async (run, name) => run.page.waitForFunction(() => window.tiltyardReport().vibrations.length > 0, null,
      { timeout: 90000 }).catch(async (e) => {
      const r = await report(run.page);
      throw new Error(`${name}: ${e.message}: at ${r.time} s, ${r.gameState}, paused ${r.paused}`);
    });
    const on = await open(FIERCE_ARENA);
    await felt(on, "Vibration on");
    await on.page.waitForTimeout(200);
    const { asked, listed } = await on.page.evaluate(() => ({
      asked: window.vibrations, listed: window.tiltyardReport().vibrations }));
    assert.ok(listed.some((v) => v.cue === "knockout" || v.cue === "win"), JSON.stringify(listed));
    assert.deepEqual(asked, listed.map((v) => v.pattern), "each vibration listed was asked of the browser");
    assert.deepEqual(on.problems, []);
    await on.context.close();

    for (const [name, options] of [["Vibration off", { settings: { Vibration: 0 } }], ["no vibrate", { vibrate: "none" }]]) {
      const run = await open(FIERCE_ARENA, options);
      await felt(run, name);
      await run.page.waitForTimeout(200);
      assert.deepEqual(await run.page.evaluate(() => window.vibrations), [], name);
      assert.deepEqual(run.problems, [], name);
      await run.context.close();
    }
  });
});
