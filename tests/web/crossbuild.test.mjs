// A replay recorded in one build ends the same in the others, in every state hash it keeps: the
// page's recordings (a phone's touches in headless Chromium: steering, strikes, knock-outs, a
// revive) replayed by the desktop program and, the short ones, by the game's command line built
// as WebAssembly and run by Node; the desktop program's recordings replayed in the page.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { PHONE, launchBrowser, report, serveBuild, waitForFirstFrame } from "./browser.mjs";

const NATIVE = fileURLToPath(new URL("../../build/release/src/app/tiltyard", import.meta.url));
const CLI = fileURLToPath(new URL("../../build/web-cli/tiltyard-cli.js", import.meta.url));
const DATA = fileURLToPath(new URL("../", import.meta.url));

// The phone at 1x: the same touches, fewer pixels for the software rasterizer to fill. A replay
// takes no input and plays its recorded screen whatever the page's size, so it plays on a small
// page, which draws its frames quicker.
const PHONE_1X = { ...PHONE, deviceScaleFactor: 1 };
const SMALL_PAGE = { viewport: { width: 180, height: 320 }, deviceScaleFactor: 1 };

let served;
let browser;
let scratch;
before(async () => {
  for (const [file, how] of [[NATIVE, "make build"], [CLI, "make test-web (scripts/web-build.sh --cli)"]])
    if (!existsSync(file)) throw new Error(`${file} is missing: ${how} makes it`);
  scratch = mkdtempSync(join(tmpdir(), "tiltyard-crossbuild-"));
  served = await serveBuild();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  served?.server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

let files = 0;
function scratchFile(name, text) {
  const path = join(scratch, `${++files}-${name}`);
  writeFileSync(path, text);
  return path;
}

// Plays a replay file headless with `command` (the desktop program, or Node with the WebAssembly
// command line) on data of its own; the run must end as recorded.
function replayWith(command, args, file) {
  const data = mkdtempSync(join(scratch, "data-"));
  const run = spawnSync(command, [...args, "--headless", "--replay", file, "--data-dir", data], { encoding: "utf8", timeout: 120000 });
  rmSync(data, { recursive: true, force: true });
  return { status: run.status, stderr: run.stderr || String(run.error || "") };
}
function assertReplays(command, args, file, what) {
  const { status, stderr } = replayWith(command, args, file);
  assert.ok(!/ended differently/.test(stderr), `${what}: ${stderr}`);
  assert.equal(status, 0, `${what}: ${stderr}`);
}
const replayNatively = (file, what) => assertReplays(NATIVE, [], file, `${what}, replayed by the desktop program`);
const replayInNode = (file, what) => assertReplays(process.execPath, [CLI], file, `${what}, replayed by the WebAssembly command line`);

const playerOf = (r) => (r.riders || []).find((rider) => rider && rider.isThisPlayer);

// Screen points of the page from the overlay's reference pixels (origin bottom left, the
// shorter side 1080 of them), for a widget anchored to the bottom centre or to the middle.
function onScreen(position, { width, height }, anchor) {
  const scale = Math.min(width, height) / 1080;
  const x = width / 2 + (position[0] - 540) * scale;
  return anchor === "bottom" ? { x, y: height - position[1] * scale } : { x, y: height / 2 - (position[1] - 960) * scale };
}
async function tapObject(page, name, anchor) {
  const found = (await report(page, true)).objects.find((o) => o.name === name);
  assert.ok(found, `${name} is on the screen`);
  const at = onScreen(found.position, page.viewportSize(), anchor);
  await page.touchscreen.tap(at.x, at.y);
}

// A phone opening the page with a tuning file served beside it (no service worker, which would
// fetch past the route); `returning` has finished the tutorial.
async function openPhone({ device = PHONE_1X, tuning = null, query = "", returning = true } = {}) {
  const context = await browser.newContext({ ...device, serviceWorkers: "block" });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  if (tuning) await page.route("**/tuning.json", (route) => route.fulfill({ contentType: "application/json", body: JSON.stringify(tuning) }));
  await page.goto(served.url);
  if (returning) await page.evaluate(() => localStorage.setItem("tiltyard.settings", JSON.stringify({ PlayerName: "Ada", tutorial: 3 })));
  await page.goto(served.url + "?" + [query, tuning ? "tuning=tuning.json" : ""].filter(Boolean).join("&"));
  await waitForFirstFrame(page);
  const cdp = await context.newCDPSession(page);
  // The browser's own touch events (Playwright's touchscreen only taps).
  const touch = (type, x, y) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y, id: 1 }] });
  return { context, page, problems, touch };
}

async function tapPlay(page) {
  await tapObject(page, "PlayButton", "bottom");
  await page.waitForFunction(() => window.tiltyardReport().scene.name !== "StartScene", null, { timeout: 20000 });
}

// Rides as a player would: a finger down below the middle steers at the nearest rider, and is
// lifted to strike once one is in reach (`strikes`); knocked off, the finger comes up. Until
// `done(report)` or `seconds` of the wall clock.
async function ride(page, touch, { seconds, strikes = true, done = () => false }) {
  const { width, height } = page.viewportSize();
  const centre = { x: width / 2, y: height * 0.65 };
  const reach = Math.min(width, height) * 0.12;
  const end = Date.now() + seconds * 1000;
  let down = false;
  let r = await report(page);
  const lift = async () => {
    if (down) await touch("touchEnd");
    down = false;
  };
  while (Date.now() < end && !done(r)) {
    const me = playerOf(r);
    const others = (r.riders || []).filter((o) => o && !o.isThisPlayer && o.aLive);
    if (!me || !me.aLive || r.gameState === "Win" || r.popups?.revive || !others.length) {
      await lift();
    } else if (strikes && down && me.canAttack) {
      await lift();
      await page.waitForTimeout(300);
    } else {
      const distance = (o) => Math.hypot(o.position[0] - me.position[0], o.position[2] - me.position[2]);
      const target = others.reduce((a, b) => (distance(b) < distance(a) ? b : a));
      const d = distance(target) || 1;
      if (!down) await touch("touchStart", centre.x, centre.y);
      down = true;
      await touch("touchMove", centre.x + ((target.position[0] - me.position[0]) / d) * reach,
        centre.y - ((target.position[2] - me.position[2]) / d) * reach);
    }
    await page.waitForTimeout(100);
    r = await report(page);
  }
  await lift();
  return r;
}

const recordingOf = (page) => page.evaluate(() => Module.UTF8ToString(Module._tiltyard_replay()));

// The page's recordings: what each did is checked as it played; `short` ones are also replayed
// by the WebAssembly command line, which runs a match many times slower than the desktop program.
const pageRecordings = [];
async function keep(name, page, short, facts = {}, passOn = (text) => text) {
  const text = passOn(await recordingOf(page));
  const recorded = JSON.parse(text);
  assert.equal(recorded.format, "tiltyard-replay", name);
  pageRecordings.push({ name, file: scratchFile(`${name}.json`, text), short, recorded, ...facts });
}

describe("replays cross builds", () => {
  test("the page records a first launch's tutorial, steered by touch", async () => {
    const { context, page, problems, touch } = await openPhone({ returning: false });
    await tapPlay(page);
    assert.equal((await report(page)).scene.name, "Tutorial");
    const { width, height } = page.viewportSize();
    // The first touch releases the tutorial's frozen start; then a drag up and to the left.
    await touch("touchStart", width / 2, height * 0.7);
    await touch("touchEnd");
    await touch("touchStart", width / 2, height * 0.7);
    for (let step = 1; step <= 20; step++) {
      await touch("touchMove", width / 2 - step * 2, height * 0.7 - step * 3);
      await page.waitForTimeout(120);
    }
    await touch("touchEnd");
    await page.waitForTimeout(500);
    await keep("tutorial", page, true);
    assert.deepEqual(problems, []);
    await context.close();
  });

  // Short matches ridden at the nearest rider, a strike whenever one is in reach: each ends
  // with the win pop-up, and the recording is taken there.
  for (const { seed, timer, short, device, rotate } of [
    { seed: 41, timer: 5, short: true },
    { seed: 42, timer: 5, short: true },
    { seed: 43, timer: 6, short: true },
    { seed: 44, timer: 6, short: false, device: PHONE },
    { seed: 45, timer: 8, short: false, rotate: true },
  ]) {
    test(`the page records a ${timer} s match ridden and struck by touch (seed ${seed}${rotate ? ", turned sideways" : ""})`, async () => {
      const { context, page, problems, touch } = await openPhone({ device, tuning: { timer }, query: `seed=${seed}` });
      await tapPlay(page);
      assert.equal((await report(page)).scene.name, "Arena");
      if (rotate) {
        await ride(page, touch, { seconds: timer / 2 });
        await page.setViewportSize({ width: 844, height: 390 });
      }
      // A slow page plays game time slower than the clock (a frame counts 0.1 s at most).
      const end = await ride(page, touch, { seconds: timer * 6 + 30, done: (r) => r.gameState === "Win" });
      assert.equal(end.gameState, "Win");
      await keep(`match-${seed}`, page, short, { strikes: end.vibrations.filter((v) => v.cue === "hit").length, knockOuts: end.knockOuts.count });
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  test("the page records a knock-out of the player and a tap on the revive pop-up", async () => {
    // Bots that go for riders from far away find the player soon.
    const { context, page, problems, touch } = await openPhone({
      tuning: { timer: 60, botDistanceTargeting: 40, playerReviveTimer: 0.5 }, query: "seed=48" });
    await tapPlay(page);
    const down = await ride(page, touch, { seconds: 60, strikes: false, done: (r) => r.popups.revive });
    assert.ok(down.popups.revive, "the player was knocked off and the revive pop-up came up");
    await tapObject(page, "ReviveButton", "middle");
    await page.waitForFunction(() => !window.tiltyardReport().popups.revive, null, { timeout: 10000 });
    // Quick bots may knock the player off again at once: it is enough to have been back.
    const back = await ride(page, touch, { seconds: 4, done: (r) => playerOf(r)?.aLive });
    assert.ok(playerOf(back).aLive, "back in the saddle");
    await keep("revive", page, false, { knockedOff: back.vibrations.some((v) => v.cue === "knockout") });
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("the page records a daily challenge's match", async () => {
    const { context, page, problems, touch } = await openPhone({ tuning: { timer: 5 }, query: "daily=2026-12-31" });
    const end = await ride(page, touch, { seconds: 80, done: (r) => r.gameState === "Win" });
    assert.equal(end.gameState, "Win");
    // Passed on as a page's script sends it: parsed and written again (8.0 becomes 8).
    await keep("daily", page, false, {}, (text) => JSON.stringify(JSON.parse(text)));
    assert.deepEqual(problems, []);
    await context.close();
  });

  test("every page recording ends as recorded when the desktop program replays it", () => {
    assert.ok(pageRecordings.length >= 8, `${pageRecordings.length} page recordings`);
    // Between them they hold what a match is made of.
    assert.ok(pageRecordings.some((r) => r.strikes > 0), "a strike of the player's hit");
    assert.ok(pageRecordings.some((r) => r.knockOuts > 0), "a knock-out");
    assert.ok(pageRecordings.some((r) => r.knockedOff), "the player knocked off");
    for (const { name, file } of pageRecordings) replayNatively(file, name);
  });

  test("the short page recordings end as recorded when the WebAssembly command line replays them", () => {
    const short = pageRecordings.filter((r) => r.short);
    assert.ok(short.length >= 3, `${short.length} short page recordings`);
    for (const { name, file } of short) replayInNode(file, name);
  });

  // The desktop program's recordings, each a few seconds (the page plays a replay a frame of it
  // per frame of its own).
  const script = (events) => scratchFile("script.json", JSON.stringify(events));
  const tuning = (values) => scratchFile("tuning.json", JSON.stringify(values));
  const nativeRuns = [
    { name: "a bots-only match", args: () => ["--scene", "2", "--seed", "31", "--seconds", "2", "--bots-only"] },
    { name: "a match the player steers and strikes in", args: () => ["--scene", "2", "--seed", "32", "--seconds", "2", "--input", script([
      { t: 0.2, pointer: "down", x: 540, y: 600 }, { t: 0.25, joystick: [0.7, 0.7] }, { t: 0.9, joystick: [-1, 0.2] },
      { t: 1.2, key: "space", down: true }, { t: 1.3, key: "space", down: false },
      { t: 1.4, pointer: "down", x: 540, y: 600 }, { t: 1.45, joystick: [0, 1] }, { t: 1.9, key: "space", down: true }])] },
    { name: "a knock-out of the player and the revive", args: () => ["--scene", "2", "--seed", "48", "--seconds", "3", "--tuning",
      tuning({ botDistanceTargeting: 40, playerReviveTimer: 0.5 }),
      "--input", script(Array.from({ length: 12 }, (_, i) => ({ t: 1 + i * 0.25, click: "ReviveButton" })))],
      shows: (o) => o.vibrations.some((v) => v.cue === "knockout") && !o.popups.revive && playerOf(o).aLive },
    { name: "a short match to its win", args: () => ["--scene", "2", "--seed", "33", "--seconds", "1.5", "--tuning", tuning({ timer: 1 })], shows: (o) => o.gameState === "Win" },
    { name: "a first launch into the tutorial", args: () => ["--scene", "0", "--seconds", "2", "--input", join(DATA, "app/data/first_launch.json")] },
    { name: "a shot over the sea", args: () => ["--scene", "SeaShot", "--seconds", "2", "--input", join(DATA, "seashot/data/sea_win_parachute.json")] },
  ];
  for (const run of nativeRuns) {
    test(`the desktop program's recording of ${run.name} ends as recorded in the page and in Node`, async () => {
      const data = mkdtempSync(join(scratch, "data-"));
      const file = join(scratch, `${++files}-native.json`);
      const recorded = spawnSync(NATIVE, ["--headless", ...run.args(), "--record", file, "--data-dir", data], { encoding: "utf8" });
      assert.equal(recorded.status, 0, recorded.stderr);
      const text = readFileSync(file, "utf8");
      const recording = JSON.parse(text);
      if (run.shows) assert.ok(run.shows(recording.outcome), `the recording of ${run.name} holds it`);
      replayInNode(file, run.name);

      const context = await browser.newContext({ ...SMALL_PAGE, serviceWorkers: "block" });
      const page = await context.newPage();
      const said = [];
      page.on("console", (m) => said.push(m.text()));
      await page.route("**/native.json", (route) => route.fulfill({ contentType: "application/json", body: text }));
      await page.goto(served.url + "?replay=native.json");
      await waitForFirstFrame(page);
      await page.waitForFunction((frames) => window.tiltyardReport().frame >= frames, recording.frames, { timeout: 120000 });
      // The replay's end is checked on the frame after its last.
      await page.waitForTimeout(300);
      assert.deepEqual(said.filter((line) => /ended differently/.test(line)), [], run.name);
      const replayed = await report(page);
      for (const field of ["frame", "riders", "leaderboard", "knockOuts", "gameState", "popups", "camera", "indicators"])
        assert.deepEqual(replayed[field], recording.outcome[field], `${run.name}: ${field}`);
      await context.close();
    });
  }
});
