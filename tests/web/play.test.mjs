// Plays the browser build as a phone user would: headless Chromium with a touch screen, the
// game read back through the page's report hook (the headless runner's JSON report).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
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
async function openPhone(device = PHONE, settings = null) {
  const context = await browser.newContext(device);
  if (settings) await context.addInitScript((stored) => localStorage.setItem("tiltyard.settings", JSON.stringify(stored)), settings);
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
  // "Graphics" sharp: auto may bring a slow machine's backing store down to the CSS pixels.
  const SHARP = { Graphics: 1 };
  test("loads and draws its first frame on a full-screen canvas at the phone's pixel density, at most 2", async () => {
    const { context, page, problems } = await openPhone(PHONE, SHARP);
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
    const density = Math.min(PHONE.deviceScaleFactor, 2);
    assert.deepEqual([canvas.width, canvas.height], [PHONE.viewport.width * density, PHONE.viewport.height * density]);
    assert.ok(canvas.loadingHidden, "the loading screen gives way to the game");
    assert.equal(canvas.scrollable, false);
    // Something was drawn: a blank canvas compresses to a few kilobytes.
    const shot = await page.screenshot();
    assert.ok(shot.length > 20000, "the screenshot has content");
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("a rotation re-sizes the canvas to the new shape", async () => {
    const { context, page } = await openPhone(PHONE, SHARP);
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForFunction(() => document.getElementById("canvas").width === 844 * Math.min(devicePixelRatio, 2), null, { timeout: 10000 });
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

  test("a tap starts the sound, a hidden tab pauses it and showing it again resumes it", async () => {
    const { context, page, problems } = await openPhone();
    const audio = () => page.evaluate(() => window.tiltyardAudioState());
    assert.notEqual(await audio(), "none", "the page has its audio context");
    // A tap on the grass beside the mount: nothing there but the game's sound.
    const { width, height } = PHONE.viewport;
    await page.touchscreen.tap(width * 0.1, height * 0.55);
    await page.waitForFunction(() => window.tiltyardAudioState() === "running", null, { timeout: 10000 });

    const showTab = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { value: h, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await showTab(true);
    await page.waitForFunction(() => window.tiltyardAudioState() === "suspended", null, { timeout: 10000 });
    await showTab(false);
    await page.waitForFunction(() => window.tiltyardAudioState() === "running", null, { timeout: 10000 });
    assert.equal((await report(page)).scene.name, "StartScene", "the tap pressed nothing");
    assert.deepEqual(problems, []);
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

  test("a gamepad's left stick rides the mount in the arena, and leaving the page pauses it", async () => {
    const context = await browser.newContext(PHONE);
    // A pad in the standard layout, as the browser's Gamepad API reports it; plugged in later.
    await context.addInitScript(() => {
      window.tiltyardPad = null;
      navigator.getGamepads = () => [window.tiltyardPad];
    });
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));
    await page.goto(served.url + "?scene=2");
    await waitForFirstFrame(page);
    const start = playerOf(await report(page)).position;
    await page.evaluate(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      window.tiltyardPad = { id: "test pad", index: 0, connected: true, mapping: "standard", timestamp: performance.now(),
                             axes: [0, -1, 0, 0], buttons };
    });
    await riddenForward(page, start[2], 2);
    assert.equal((await report(page)).paused, false);

    await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
    await page.waitForFunction(() => window.tiltyardReport().paused === true, null, { timeout: 10000 });
    const time = (await report(page)).time;
    await page.waitForTimeout(500);
    assert.equal((await report(page)).time, time, "game time stands still while paused");
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("the win pop-up offers the match's replay, and ?replay= plays it back to the same end", async () => {
    // A returning player (tutorial done) presses PLAY into an arena whose countdown is three
    // seconds (?tuning=), so the win pop-up comes soon.
    // The page's own route serves the short countdown; a service worker, once it controls the
    // page, would fetch it past the route (and find nothing), so this visit runs without one.
    const context = await browser.newContext({ ...PHONE, acceptDownloads: true, serviceWorkers: "block" });
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));
    await page.route("**/short.json", (route) => route.fulfill({ contentType: "application/json", body: '{"timer": 3}' }));
    await page.goto(served.url);
    await page.evaluate(() => localStorage.setItem("tiltyard.settings", JSON.stringify({ PlayerName: "Ada", tutorial: 3 })));
    await page.goto(served.url + "?seed=4&tuning=short.json");
    await waitForFirstFrame(page);
    assert.equal((await tapPlay(page)).scene.name, "Arena");
    // Behind "More", out of a casual player's way.
    const more = page.locator("#more");
    await more.waitFor({ state: "visible", timeout: 30000 });
    const offer = page.locator("#replay-download");
    assert.ok(!(await offer.isVisible()));
    await more.tap();
    await offer.waitFor({ state: "visible", timeout: 5000 });
    assert.equal((await report(page)).gameState, "Win");
    // Clear of the HUD at the top and of the pop-up's buttons in the middle.
    const box = await offer.boundingBox();
    const screen = page.viewportSize();
    assert.ok(box.y > screen.height * 0.8 && box.y + box.height <= screen.height, JSON.stringify(box));
    assert.ok(box.height >= 44, "a fingertip's height");
    const [download] = await Promise.all([page.waitForEvent("download"), offer.tap()]);
    assert.equal(download.suggestedFilename(), "tiltyard-replay.json");
    const text = readFileSync(await download.path(), "utf8");
    const recorded = JSON.parse(text);
    assert.equal(recorded.format, "tiltyard-replay");
    assert.deepEqual(recorded.tuning, { timer: 3 });
    assert.equal(recorded.outcome.gameState, "Win");
    assert.equal(recorded.scene.name, "StartScene");
    assert.ok(recorded.lastMatchFrame > 0, "the match began after the start scene");
    await context.close();

    const again = await browser.newContext(PHONE);
    const replayPage = await again.newPage();
    const warnings = [];
    replayPage.on("console", (m) => { if (/ended differently/.test(m.text())) warnings.push(m.text()); });
    await replayPage.route("**/match.json", (route) => route.fulfill({ contentType: "application/json", body: text }));
    await replayPage.goto(served.url + "?replay=match.json");
    await waitForFirstFrame(replayPage);
    assert.equal((await report(replayPage)).scene.name, "Arena", "the start scene ran undrawn; the first frame shown is the match");
    await replayPage.waitForFunction((frames) => window.tiltyardReport().frame >= frames, recorded.frames, { timeout: 60000 });
    const replayed = await report(replayPage);
    for (const field of ["frame", "riders", "leaderboard", "knockOuts", "gameState", "popups"])
      assert.deepEqual(replayed[field], recorded.outcome[field], field);
    assert.deepEqual(warnings, []);
    assert.deepEqual(problems, []);
    await again.close();
  });

  test("every page load rolls its own match, ?seed= plays one again, and start-up chatter stays off the console", async () => {
    const launches = [];
    for (const address of ["", "", null]) {
      const context = await browser.newContext(PHONE);
      const page = await context.newPage();
      const console = [];
      page.on("console", (m) => console.push(m.text()));
      const seed = address === null ? launches[0].seed : null;
      await page.goto(served.url + (seed === null ? "" : `?seed=${seed}`));
      await waitForFirstFrame(page);
      const shown = await report(page);
      const played = await tapPlay(page);
      launches.push({ seed: shown.seed, name: played.settings.PlayerName, console });
      await context.close();
    }
    const [first, second, again] = launches;
    assert.notEqual(first.seed, second.seed);
    assert.notEqual(first.name, second.name);
    assert.equal(again.seed, first.seed);
    assert.equal(again.name, first.name, "the reported seed plays the launch again");
    for (const { console } of launches) {
      assert.ok(!console.some((line) => line.includes("Init App Analytics")), console.join("\n"));
    }
  });
});

test("the effects' sounds, the music loops and the day's board are fetched only once the first frame is drawn", async () => {
  const later = /(sounds\.ogg|music\.(ogg|json))$/;
  const context = await browser.newContext(PHONE);
  await context.addInitScript((source) => {
    const later = new RegExp(source);
    window.soundsAsked = [];
    const open = XMLHttpRequest.prototype.open;
    XMLHttpRequest.prototype.open = function (method, url, ...rest) {
      if (later.test(String(url))) window.soundsAsked.push({ url: String(url), drawn: Boolean(window.tiltyardFirstFrame) });
      return open.call(this, method, url, ...rest);
    };
  }, later.source);
  const page = await context.newPage();
  const fetched = [];
  page.on("response", (r) => { if (later.test(r.url())) fetched.push(r.status()); });
  await page.goto(served.url);
  await waitForFirstFrame(page);
  await page.waitForFunction(() => window.soundsAsked.length === 3, null, { timeout: 20000 });
  const asked = await page.evaluate(() => window.soundsAsked);
  assert.deepEqual(asked.map((a) => a.url.replace(/^.*\//, "")), ["sounds.ogg", "music.json", "music.ogg"]);
  for (const a of asked) assert.ok(a.drawn, `${a.url} waited for the first frame`);
  for (let i = 0; i < 100 && fetched.length < 3; i++) await page.waitForTimeout(100);
  assert.deepEqual(fetched, [200, 200, 200]);
  await page.waitForFunction(() => Boolean(window.tiltyardBoard), null, { timeout: 20000 });
  const board = await page.evaluate(() => performance.getEntriesByType("resource").find((e) => /\/board\.js$/.test(e.name)).startTime);
  assert.ok(board >= (await page.evaluate(() => window.tiltyardFirstFrame)), "board.js waited for the first frame");
  await context.close();
});
