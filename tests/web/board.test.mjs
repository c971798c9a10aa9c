// The daily board from the page: a daily played in the page (a three-second countdown the test's
// board accepts) goes to a board this test starts, once the player turns on "Put my result on
// today's board"; the board proves it with the native game's replay and the page shows the
// verified entry and its place. The choice is remembered; an entry the board could not take
// (offline) waits and is sent on the next visit.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { PHONE, launchBrowser, serveBuild, waitForFirstFrame } from "./browser.mjs";

const GAME = fileURLToPath(new URL("../../build/release/src/app/tiltyard", import.meta.url));
const BOARD = fileURLToPath(new URL("../../build/release/src/board/tiltyard-board", import.meta.url));
const SHORT = '{"timer": 3}';
const TODAY = new Date().toISOString().slice(0, 10);

let served, browser, board, scratch;

// The page's build, as its recordings name it, so the board can list it.
async function pageBuild() {
  const context = await browser.newContext({ ...PHONE, serviceWorkers: "block" });
  const page = await context.newPage();
  await page.goto(served.url);
  await waitForFirstFrame(page);
  const version = await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._tiltyard_replay())).gameVersion);
  await context.close();
  return version;
}

async function startBoard(build) {
  const tuning = join(scratch, "short.json");
  writeFileSync(tuning, SHORT);
  const portFile = join(scratch, "port");
  const origin = new URL(served.url).origin;
  const child = spawn(BOARD, ["--port", "0", "--port-file", portFile, "--database", "sqlite:" + join(scratch, "board.db"),
    "--verifier", GAME, "--build", build, "--accept-tuning", tuning, "--page-origin", origin, "--workers", "2"],
  { stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  child.stderr.on("data", (d) => { log += d; });
  for (let i = 0; i < 300 && !existsSync(portFile); ++i) await new Promise((r) => setTimeout(r, 50));
  assert.ok(existsSync(portFile), "the board did not start: " + log);
  return { child, url: "http://127.0.0.1:" + readFileSync(portFile, "utf8").trim(), log: () => log };
}

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), "tiltyard-board-page-"));
  served = await serveBuild();
  browser = await launchBrowser();
  board = await startBoard(await pageBuild());
});
after(async () => {
  board?.child.kill("SIGTERM");
  await browser?.close();
  served?.server.close();
  rmSync(scratch, { recursive: true, force: true });
});

// A returning player's phone with the board's address deployed beside the page; `boardUp`
// false makes the board unreachable, as offline.
async function phone(context, boardUp) {
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  await page.route("**/short.json", (route) => route.fulfill({ contentType: "application/json", body: SHORT }));
  await page.route("**/board.json", (route) => route.fulfill({ contentType: "application/json", body: JSON.stringify({ url: board.url }) }));
  await page.route(board.url + "/**", (route) => (boardUp ? route.continue() : route.abort("internetdisconnected")));
  return { page, problems };
}

// Generous waits: the page, the match and the board's replay share a loaded machine with the
// other browser tests; a fault still fails, as a wrong note or a wait that never ends.
const SLOW = 120000;

async function playDaily(page) {
  await page.goto(served.url + `?daily=${TODAY}&tuning=short.json`, { timeout: SLOW });
  await waitForFirstFrame(page, SLOW);
  await page.locator("#daily-board").waitFor({ state: "visible", timeout: SLOW });
}

test("a daily played in the page is verified by the board and shown with its place", async () => {
  const context = await browser.newContext({ ...PHONE, serviceWorkers: "block" });
  let { page, problems } = await phone(context, true);
  await page.goto(served.url, { timeout: SLOW });
  await page.evaluate(() => localStorage.setItem("tiltyard.settings", JSON.stringify({ PlayerName: "Ada", tutorial: 3 })));
  await playDaily(page);
  const choice = page.locator("#daily-board input[type=checkbox]");
  assert.equal(await choice.isChecked(), false, "off until the player turns it on");
  await choice.check();
  await page.locator("#daily-board .note", { hasText: /verified:|refused/ }).waitFor({ timeout: SLOW });
  const note = await page.locator("#daily-board .note").textContent();
  assert.match(note, /^Your entry is verified: 1st on the board\.$/, note + "\n" + board.log());
  const mine = page.locator("#daily-board li.mine");
  await mine.waitFor({ state: "visible", timeout: SLOW });
  assert.match(await mine.textContent(), /^1\. Ada — \d+(st|nd|rd|th), \d+ points? ✓ verified$/);
  // What the page shows is the board's own record of the entry.
  const id = await page.evaluate((day) => JSON.parse(localStorage.getItem("tiltyard.board.sent"))[day], TODAY);
  const entry = await (await fetch(`${board.url}/api/daily/${TODAY}/entries/${id}`)).json();
  assert.equal(entry.status, "verified");
  assert.equal(entry.place, 1);
  assert.deepEqual(problems, []);
  await page.close();

  // Remembered: the next daily goes to the board by itself; offline it waits for the next visit.
  ({ page, problems } = await phone(context, false));
  await page.goto(served.url, { timeout: SLOW });
  await page.evaluate(() => localStorage.removeItem("tiltyard.board.sent"));
  await playDaily(page);
  assert.equal(await page.locator("#daily-board input[type=checkbox]").isChecked(), true);
  await page.locator("#daily-board .note", { hasText: "Offline" }).waitFor({ timeout: SLOW });
  const waiting = await page.evaluate(() => JSON.parse(localStorage.getItem("tiltyard.board.pending")).length);
  assert.equal(waiting, 1);
  await page.close();
  ({ page, problems } = await phone(context, true));
  await page.goto(served.url, { timeout: SLOW });
  await waitForFirstFrame(page, SLOW);
  await page.waitForFunction(() => JSON.parse(localStorage.getItem("tiltyard.board.pending") || "[]").length === 0, null, { timeout: SLOW });
  const second = await page.evaluate((day) => JSON.parse(localStorage.getItem("tiltyard.board.sent"))[day], TODAY);
  assert.notEqual(second, id);
  await context.close();
});

// `make serve`: the page and a board beside it, the page told where the board is.
test("make serve serves the page and a board on the embedded database together", async () => {
  const { cpSync } = await import("node:fs");
  const { createServer } = await import("node:net");
  const freePort = () => new Promise((done) => {
    const s = createServer().listen(0, "127.0.0.1", () => { const { port } = s.address(); s.close(() => done(port)); });
  });
  const [port, boardPort] = [await freePort(), await freePort()];
  const web = join(scratch, "web");
  cpSync(fileURLToPath(new URL("../../build/web", import.meta.url)), web, { recursive: true });
  const serve = spawn("bash", [fileURLToPath(new URL("../../scripts/serve.sh", import.meta.url))], {
    env: { ...process.env, PORT: String(port), BOARD_PORT: String(boardPort), BOARD_DB: join(scratch, "serve.db"), WEB: web },
    stdio: "ignore", detached: true,
  });
  try {
    // The board starts first, the page's server after it: both are waited for.
    let health = null, setting = null;
    for (let i = 0; i < 600 && !(health && setting); ++i) {
      await new Promise((r) => setTimeout(r, 100));
      health ??= await fetch(`http://127.0.0.1:${boardPort}/health`).then((r) => r.json(), () => null);
      setting ??= await fetch(`http://127.0.0.1:${port}/board.json`).then((r) => r.json(), () => null);
    }
    assert.equal(health?.status, "ok");
    assert.equal(setting.url, `http://127.0.0.1:${boardPort}`);
    const page = await fetch(`http://127.0.0.1:${port}/`);
    assert.equal(page.status, 200);
  } finally {
    process.kill(-serve.pid, "SIGTERM");
  }
});
