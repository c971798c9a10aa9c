// The installed page without a network: after one visit the game starts with the server gone,
// and a new build on the server replaces the kept copy whole on the next visit.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, cpSync, existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { PHONE, WEB_ROOT, launchBrowser, report, waitForFirstFrame } from "./browser.mjs";
import { startServer } from "../../scripts/web-serve.mjs";

const ROOT = fileURLToPath(new URL("../..", import.meta.url));
const PACKAGE_INPUT = join(ROOT, "build", "web-cmake", "package-input");

let browser;
let scratch;
before(async () => {
  browser = await launchBrowser();
  scratch = mkdtempSync(join(tmpdir(), "tiltyard-offline-"));
});
after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function serve(root) {
  const served = await startServer({ root, port: 0 });
  served.stop = () => new Promise((done) => {
    served.server.closeAllConnections();
    served.server.close(done);
  });
  return served;
}

// Resolves once the page is under the worker and the kept copy is exactly one build's.
async function keptFor(page, build) {
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 30000 });
  for (let i = 0; i < 300; i++) {
    const names = await page.evaluate(() => caches.keys());
    if (names.length === 1 && names[0] === `tiltyard-${build}`) return;
    await page.waitForTimeout(100);
  }
  assert.deepEqual(await page.evaluate(() => caches.keys()), [`tiltyard-${build}`], "one kept copy, of this build");
}

const buildOf = (page) => page.evaluate(() => window.tiltyardBuild);

// A build of the site out of the compiled page, as scripts/web-build.sh makes it; `change`
// edits the inputs first (a rebuilt script, say). Returns the folder and the build's name.
function packageBuild(name, change = () => {}) {
  const input = join(scratch, `${name}-input`);
  const output = join(scratch, name);
  cpSync(PACKAGE_INPUT, input, { recursive: true });
  change(input);
  const build = execFileSync("node", [join(ROOT, "scripts", "web-package.mjs"), input, output, "1.0.0"], { encoding: "utf8" }).trim();
  return { dir: output, build };
}

function putOnServer(site, served) {
  for (const name of readdirSync(served)) rmSync(join(served, name), { recursive: true, force: true });
  cpSync(site.dir, served, { recursive: true });
}

describe("the page offline", () => {
  test("after a first visit the game starts with the network gone", async () => {
    const served = await serve(WEB_ROOT);
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await page.goto(served.url);
    await waitForFirstFrame(page);
    const build = await buildOf(page);
    assert.match(build, /^\d+\.\d+\.\d+-[0-9a-f]{12}$/);
    assert.match(await page.locator("#about").textContent(), new RegExp(`Tiltyard ${build.split("-")[0]}`));
    await keptFor(page, build);

    await served.stop();
    await context.setOffline(true);
    await page.reload();
    await waitForFirstFrame(page);
    assert.equal((await report(page)).scene.name, "StartScene");
    assert.equal(await buildOf(page), build);

    // The same address in a profile that never visited does not load: the network is gone.
    const stranger = await (await browser.newContext(PHONE)).newPage();
    await assert.rejects(stranger.goto(served.url));
    await stranger.context().close();
    await context.close();
  });

  test("a new build on the server is played on the next visit and replaces the kept copy", async () => {
    assert.ok(existsSync(PACKAGE_INPUT), `${PACKAGE_INPUT} is missing: run make web first`);
    const old = packageBuild("old");
    const rebuilt = packageBuild("new", (input) => appendFileSync(join(input, "tiltyard.js"), "\n// rebuilt\n"));
    assert.notEqual(old.build, rebuilt.build);
    const root = join(scratch, "served");
    cpSync(old.dir, root, { recursive: true });
    const served = await serve(root);

    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await page.goto(served.url);
    await waitForFirstFrame(page);
    assert.equal(await buildOf(page), old.build);
    await keptFor(page, old.build);

    putOnServer(rebuilt, root);
    await page.reload();
    await waitForFirstFrame(page);
    assert.equal(await buildOf(page), rebuilt.build, "the next visit plays the new build");
    // The browser's own check for a new worker, which it makes at its own pace.
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await keptFor(page, rebuilt.build);
    const scripts = await page.evaluate(() => [...document.scripts].map((s) => s.src).filter((s) => s).map((s) => s.split("/").pop()));
    assert.ok(readdirSync(rebuilt.dir).includes(scripts[0]), `the page runs the new build's script (${scripts[0]})`);

    // The kept copy is the new build's alone: offline, the new build starts.
    await served.stop();
    await context.setOffline(true);
    await page.reload();
    await waitForFirstFrame(page);
    assert.equal(await buildOf(page), rebuilt.build);
    assert.equal((await report(page)).scene.name, "StartScene");
    await context.close();
  });
});
