// The browser build's server: nothing outside its folder, links included; a second visit
// revalidates instead of fetching the whole file again.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, readFileSync, rmSync, symlinkSync, utimesSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { request } from "node:http";
import { brotliCompressSync, brotliDecompressSync, constants as zlibConstants, gunzipSync, gzipSync } from "node:zlib";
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
const build = {
  "tiltyard.0123456789ab.wasm": Buffer.alloc(200000, 3), "tiltyard.0123456789ab.js": "var Module = {};".repeat(999),
  "sw.js": "self.addEventListener('fetch', () => {});", "manifest.webmanifest": '{"name": "Tiltyard"}',
  "icon-192.png": Buffer.alloc(64, 1),
};
for (const [name, content] of Object.entries(build)) writeFileSync(join(web, name), content);
writeFileSync(join(scratch, "secret.txt"), "not for the page");
symlinkSync(join(scratch, "secret.txt"), join(web, "leak.txt"));
symlinkSync(scratch, join(web, "up"));
symlinkSync("index.html", join(web, "start.html"));
// Dotfiles: never served, by their own name or through a link.
writeFileSync(join(web, ".env"), "SECRET=1");
mkdirSync(join(web, ".git"));
writeFileSync(join(web, ".git", "config"), "[core]");
symlinkSync(".env", join(web, "env.txt"));
// The build's compressed copies: one of this very file with a whole-second mtime older than it
// (as the build leaves them), one stale from an older build with a newer mtime.
const page = "<!doctype html><title>Tiltyard page</title>".repeat(300);
writeFileSync(join(web, "page.html"), page);
const fastBr = brotliCompressSync(Buffer.from(page), { params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 1 } });
writeFileSync(join(web, "page.html.br"), fastBr);
utimesSync(join(web, "page.html.br"), 1000, 1000);
writeFileSync(join(web, "old.js"), "var fresh = 1;".repeat(200));
writeFileSync(join(web, "old.js.gz"), gzipSync("var stale = 1;".repeat(200)));
utimesSync(join(web, "old.js.gz"), 4102444800, 4102444800);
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

test("hashed files are immutable for a year; the page, manifest, worker and the rest revalidate", async () => {
  const cases = [
    ["tiltyard.0123456789ab.wasm", "public, max-age=31536000, immutable"],
    ["tiltyard.0123456789ab.js", "public, max-age=31536000, immutable"],
    ["", "no-cache"], ["index.html", "no-cache"], ["manifest.webmanifest", "no-cache"], ["sw.js", "no-cache"],
    ["icon-192.png", "no-cache"], ["tiltyard.wasm", "no-cache"],
  ];
  for (const [path, expected] of cases) {
    for (const encoding of ["br", "gzip", "identity"]) {
      const res = await get(url + path, { "accept-encoding": encoding });
      assert.equal(res.status, 200, path);
      assert.equal(res.headers["cache-control"], expected, `${path || "/"} (${encoding})`);
      const again = await get(url + path, { "accept-encoding": encoding, "if-none-match": res.headers.etag });
      assert.equal(again.status, 304, path);
      assert.equal(again.headers["cache-control"], expected, `${path || "/"} revalidated`);
    }
  }
});

test("brotli where the browser takes it, gzip where it takes only that, the same bytes inside", async () => {
  const name = "tiltyard.0123456789ab.js";
  const plain = Buffer.from(build[name]);
  const br = await get(url + name, { "accept-encoding": "gzip, deflate, br" });
  assert.equal(br.headers["content-encoding"], "br");
  assert.deepEqual(brotliDecompressSync(br.body), plain);
  const gz = await get(url + name, { "accept-encoding": "gzip" });
  assert.equal(gz.headers["content-encoding"], "gzip");
  assert.deepEqual(gunzipSync(gz.body), plain);
  assert.notEqual(br.headers.etag, gz.headers.etag);
});

test("many cold requests at once all get the whole file", async () => {
  const name = "tiltyard.0123456789ab.wasm";
  writeFileSync(join(web, name), Buffer.alloc(200000, 5));  // a new version: nothing cached yet
  const replies = await Promise.all(Array.from({ length: 50 }, (_, i) =>
    get(url + name, { "accept-encoding": i % 2 ? "gzip" : "br" })));
  for (const [i, res] of replies.entries()) {
    assert.equal(res.status, 200);
    const body = i % 2 ? gunzipSync(res.body) : brotliDecompressSync(res.body);
    assert.deepEqual(body, Buffer.alloc(200000, 5));
  }
});

test("dotfiles are not served, by name or through a link", async () => {
  for (const path of [".env", ".git/config", "%2eenv", "env.txt", ".git/"]) {
    const res = await get(url + path);
    assert.equal(res.status, 404, path);
    assert.ok(!res.body.toString().includes("SECRET"), path);
  }
});

test("the build's compressed copy is sent when it holds the file's bytes, whatever its mtime", async () => {
  const fresh = await get(url + "page.html", { "accept-encoding": "br" });
  assert.equal(fresh.headers["content-encoding"], "br");
  assert.deepEqual(fresh.body, readFileSync(join(web, "page.html.br")), "the build's own copy");
  const stale = await get(url + "old.js", { "accept-encoding": "gzip" });
  assert.equal(stale.headers["content-encoding"], "gzip");
  assert.equal(gunzipSync(stale.body).toString(), "var fresh = 1;".repeat(200), "a stale copy is passed over");
});

test("open connections are capped: the idle go first, then new ones are turned away", async () => {
  const capped = await startServer({ root: web, port: 0, maxConnections: 3 });
  const { port } = capped.server.address();
  const busy = [];
  const opened = () => new Promise((ok) => {
    const s = connect(port, "127.0.0.1", () => ok(s));
    s.on("error", () => {});
    busy.push(s);
  });
  // Three idle keep-alive connections make room for a new one.
  for (let i = 0; i < 3; i++) (await opened()).write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  await new Promise((ok) => setTimeout(ok, 100));
  assert.equal((await get(capped.url)).status, 200, "the idle are closed for it");
  for (const s of busy.splice(0)) s.destroy();
  await new Promise((ok) => setTimeout(ok, 100));
  // Three connections in the middle of a request hold every place.
  for (let i = 0; i < 3; i++) (await opened()).write("GET / HTTP/1.1\r\nHost: x\r\n");
  await new Promise((ok) => setTimeout(ok, 100));
  const turned = await get(capped.url).then(() => "served", () => "refused");
  assert.equal(turned, "refused");
  for (const s of busy) s.destroy();
  await new Promise((ok) => setTimeout(ok, 100));
  const res = await get(capped.url);
  assert.equal(res.status, 200, "served again once they are gone");
  capped.server.close();
  capped.server.closeAllConnections();
});
