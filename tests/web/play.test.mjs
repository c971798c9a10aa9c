// Plays the browser build as a phone user would: headless Chromium with a touch screen, the
// game read back through the page's report hook (the headless runner's JSON report).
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

// A fresh phone (empty storage) on the start scene, its first frame drawn.
async function openPhone(device = PHONE) {
  const context = await browser.newContext(device);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  await page.goto(served.url);
  await waitForFirstFrame(page);
  return { context, page, problems };
}

// Where a widget anchored to the bottom centre of the overlay (the start scene's buttons) is
// on the page, from its reference position (reference pixels, origin bottom left; the page's
// shorter side is 1080 of them).
function bottomAnchored(position, { width, height }) {
  const scale = Math.min(width, height) / 1080;
  return { x: width / 2 + (position[0] - 540) * scale, y: height - position[1] * scale };
}

async function objectOnPage(page, name) {
  const found = (await report(page, true)).objects.find((o) => o.name === name);
  assert.ok(found, `${name} is on the screen`);
  return bottomAnchored(found.position, page.viewportSize());
}

async function tapPlay(page, mouse = false) {
  const play = await objectOnPage(page, "PlayButton");
  if (mouse) await page.mouse.click(play.x, play.y);
  else await page.touchscreen.tap(play.x, play.y);
  await page.waitForFunction(() => window.tiltyardReport().scene.name !== "StartScene", null, { timeout: 20000 });
  return report(page);
}

const playerOf = (r) => (r.riders || []).find((rider) => rider && rider.isThisPlayer);

// Resolves once the player's mount has ridden more than `units` forward (up the screen) of `z`.
function riddenForward(page, z, units) {
  return page.waitForFunction(([from, by]) => {
    const p = (window.tiltyardReport().riders || []).find((r) => r && r.isThisPlayer);
    return p && p.position[2] > from + by;
  }, [z, units], { timeout: 30000 });
}

// Touches through the browser's own touch events (Playwright's touchscreen only taps).
async function touchDriver(context, page) {
  const cdp = await context.newCDPSession(page);
  return (type, x, y) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
}

describe("the game in a phone's browser", () => {
  test("loads and draws its first frame on a full-screen canvas at the phone's pixel density", async () => {
    const { context, page, problems } = await openPhone();
    const r = await report(page);
    assert.equal(r.scene.name, "StartScene");
    assert.ok(r.frame >= 1, "the frame loop runs");
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      const box = c.getBoundingClientRect();
      return { width: c.width, height: c.height, cssWidth: box.width, cssHeight: box.height,
               loadingHidden: document.getElementById("loading").classList.contains("done"),
               scrollable: document.scrollingElement.scrollHeight > innerHeight };
    });
    assert.deepEqual([canvas.cssWidth, canvas.cssHeight], [PHONE.viewport.width, PHONE.viewport.height]);
    assert.deepEqual([canvas.width, canvas.height],
      [PHONE.viewport.width * PHONE.deviceScaleFactor, PHONE.viewport.height * PHONE.deviceScaleFactor]);
    assert.ok(canvas.loadingHidden, "the loading screen gives way to the game");
    assert.equal(canvas.scrollable, false);
    // Something was drawn: a blank canvas compresses to a few kilobytes.
    const shot = await page.screenshot();
    assert.ok(shot.length > 20000, "the screenshot has content");
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("a rotation re-sizes the canvas to the new shape", async () => {
    const { context, page } = await openPhone();
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForFunction(() => document.getElementById("canvas").width === 844 * devicePixelRatio, null, { timeout: 10000 });
    await context.close();
  });

  test("a tap on play opens the tutorial, where a press and drag rides the player's mount", async () => {
    const { context, page, problems } = await openPhone();
    const tutorial = await tapPlay(page);
    assert.equal(tutorial.scene.name, "Tutorial");
    const start = playerOf(tutorial).position;

    const touch = await touchDriver(context, page);
    const { width, height } = PHONE.viewport;
    // The first touch releases the tutorial's frozen start.
    await touch("touchStart", width / 2, height * 0.7);
    await touch("touchEnd");
    await page.waitForFunction(() => window.tiltyardReport().gameState === "Start", null, { timeout: 20000 });

    // Then a finger held and pushed up the screen steers the mount up the screen (forward).
    await touch("touchStart", width / 2, height * 0.7);
    for (let step = 1; step <= 8; step++) await touch("touchMove", width / 2, height * 0.7 - step * 10);
    await riddenForward(page, start[2], 2);
    await touch("touchEnd");
    const moved = playerOf(await report(page)).position;
    assert.ok(Math.abs(moved[0] - start[0]) < 1, `rode straight ahead (x ${start[0]} -> ${moved[0]})`);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("the name typed into the name field survives a reload", async () => {
    const { context, page } = await openPhone();
    // The page's own text input lies over the game's field, so a phone opens its keyboard.
    const field = page.locator("#name-field");
    const box = await field.boundingBox();
    const drawn = await objectOnPage(page, "NameField");
    assert.ok(Math.abs(box.x + box.width / 2 - drawn.x) < 2, "the input lies over the field");
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    assert.equal(await page.evaluate(() => document.activeElement.id), "name-field", "a tap focuses the input");
    await page.keyboard.type("Sir Ada");
    await page.keyboard.press("Enter");
    assert.equal((await report(page)).settings.PlayerName, "Sir Ada");

    await page.reload();
    await waitForFirstFrame(page);
    assert.equal((await report(page)).settings.PlayerName, "Sir Ada");
    assert.equal(await field.isVisible(), false, "a stored name needs no field");
    const tutorial = await tapPlay(page);
    assert.equal(playerOf(tutorial).name, "Sir Ada");
    await context.close();
  });

  test("on a desktop the mouse presses play and the keys ride the mount", async () => {
    const { context, page, problems } = await openPhone({ viewport: { width: 1280, height: 720 } });
    const tutorial = await tapPlay(page, true);
    const start = playerOf(tutorial).position;
    await page.keyboard.down("KeyW");
    await riddenForward(page, start[2], 2);
    await page.keyboard.up("KeyW");
    assert.deepEqual(problems, []);
    await context.close();
  });
});
