// The browser build's server: nothing outside its folder, links included; a second visit
// revalidates instead of fetching the whole file again.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { request } from "node:http";
import { startServer } from "../../scripts/web-serve.mjs";

function get(url, headers = {}) {
  return new Promise((ok, fail) => {
    const req = request(url, { headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on("error", fail);
    req.end();
  });
}

const scratch = mkdtempSync(join(tmpdir(), "tiltyard-serve-"));
const web = join(scratch, "web");
mkdirSync(web);
writeFileSync(join(web, "index.html"), "<!doctype html><title>Tiltyard</title>");
writeFileSync(join(web, "tiltyard.wasm"), Buffer.alloc(4096, 7));
writeFileSync(join(scratch, "secret.txt"), "not for the page");
symlinkSync(join(scratch, "secret.txt"), join(web, "leak.txt"));
symlinkSync(scratch, join(web, "up"));
symlinkSync("index.html", join(web, "start.html"));
// The folder served through a link of its own still serves.
symlinkSync(web, join(scratch, "web-link"));

const { server, url } = await startServer({ root: join(scratch, "web-link"), port: 0 });
test.after(() => {
  server.close();
  rmSync(scratch, { recursive: true, force: true });
});

test("links that lead outside the folder are refused", async () => {
  for (const path of ["leak.txt", "up/secret.txt", "%2e%2e/secret.txt", "..%2fsecret.txt"]) {
    const res = await get(url + path);
    assert.ok(res.status === 403 || res.status === 404, `${path}: ${res.status}`);
    assert.ok(!res.body.toString().includes("not for the page"), path);
  }
});

test("links inside the folder serve", async () => {
  const res = await get(url + "start.html");
  assert.equal(res.status, 200);
  assert.match(res.body.toString(), /Tiltyard/);
});

test("a second visit gets 304 by ETag or by date", async () => {
  for (const encoding of ["gzip", "identity"]) {
    const first = await get(url + "tiltyard.wasm", { "accept-encoding": encoding });
    assert.equal(first.status, 200);
    assert.ok(first.headers.etag, "an ETag");
    assert.ok(first.headers["last-modified"], "a Last-Modified");
    const byTag = await get(url + "tiltyard.wasm", { "accept-encoding": encoding, "if-none-match": first.headers.etag });
    assert.equal(byTag.status, 304);
    assert.equal(byTag.body.length, 0);
    const byDate = await get(url + "tiltyard.wasm", { "accept-encoding": encoding, "if-modified-since": first.headers["last-modified"] });
    assert.equal(byDate.status, 304);
    const stale = await get(url + "tiltyard.wasm", { "accept-encoding": encoding, "if-none-match": '"old"' });
    assert.equal(stale.status, 200);
  }
});
