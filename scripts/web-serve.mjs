// Serves the browser build on the loopback address: `make serve` and the browser test use it.
// Static files only, from one folder; paths that leave it, symbolic links included, are refused.
// Text and the .wasm go out compressed to clients that accept it, as a real host would send them:
// the build's own .br or .gz copy beside the file when it holds the file's very bytes (checked
// by content, as a copy's mtime says nothing), else one made here; with an ETag and
// Last-Modified. Names starting with a dot (.git, .env) are never served. At most
// `maxConnections` are open at once: past that the idle ones are closed first, then new ones
// turned away; idle keep-alive connections close after a few seconds. Files whose names carry their content hash never change, so they are
// sent as immutable for a year; the page, the manifest, the service worker and the rest are
// revalidated on every visit, as any static host or CDN publishing build/web should send them.
// Compression runs off the event loop, once per file however many ask for it at the same time.
// Usage: node scripts/web-serve.mjs [DIR] [--port N]     (default build/web, port 8080)
import { createServer } from "node:http";
import { createHash } from "node:crypto";
import { readFile, realpath, stat } from "node:fs/promises";
import { extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { brotliCompress, brotliDecompress, constants as zlibConstants, gunzip, gzip } from "node:zlib";

const gzipAsync = promisify(gzip);
const brotliAsync = promisify(brotliCompress);
const gunzipAsync = promisify(gunzip);
const unbrotliAsync = promisify(brotliDecompress);
const digest = (bytes) => createHash("sha256").update(bytes).digest("base64url");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".css": "text/css; charset=utf-8",
  ".ogg": "audio/ogg",
};
const COMPRESSED = new Set([".html", ".js", ".mjs", ".wasm", ".webmanifest", ".json", ".svg", ".css"]);
// tiltyard.0123456789ab.wasm: a new build is a new name.
const HASHED = /\.[0-9a-f]{12}\.[A-Za-z0-9]+$/;
export function cacheControlFor(name) {
  return HASHED.test(name) ? "public, max-age=31536000, immutable" : "no-cache";
}

export async function startServer({ root, host = "127.0.0.1", port = 8080, maxConnections = 256 } = {}) {
  const base = await realpath(resolve(root));
  const cache = new Map();  // path -> {mtime, raw, gzip, br, etag, modified}
  const loading = new Map();  // path -> the load under way, shared by requests that arrive meanwhile
  const inside = (path) => path === base || path.startsWith(base + sep);

  // A compressed copy counts only when it is a file of the folder that unpacks to the file's own
  // bytes: a stale copy from an older build is passed over, however new its mtime.
  async function copyBeside(path, hash, unpack) {
    const real = await realpath(path).catch(() => null);
    if (!real || !inside(real)) return null;
    const copy = await stat(real).catch(() => null);
    if (!copy || !copy.isFile()) return null;
    const packed = await readFile(real).catch(() => null);
    const plain = packed && (await unpack(packed).catch(() => null));
    return plain && digest(plain) === hash ? packed : null;
  }

  async function build(path, info) {
    const raw = await readFile(path);
    const hash = digest(raw);
    const etag = `"${hash.slice(0, 27)}"`;
    const compressible = COMPRESSED.has(extname(path));
    const [gz, br] = compressible
      ? await Promise.all([
          copyBeside(path + ".gz", hash, gunzipAsync).then((c) => c || gzipAsync(raw, { level: 9 })),
          copyBeside(path + ".br", hash, unbrotliAsync)
            .then((c) => c || brotliAsync(raw, { params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 9 } })),
        ])
      : [null, null];
    return { mtime: info.mtimeMs, size: info.size, raw, etag, modified: new Date(Math.floor(info.mtimeMs / 1000) * 1000), gzip: gz, br };
  }

  async function load(path) {
    const info = await stat(path);
    if (!info.isFile()) return null;
    const hit = cache.get(path);
    if (hit && hit.mtime === info.mtimeMs && hit.size === info.size) return hit;
    const key = `${path}\0${info.mtimeMs}\0${info.size}`;
    let pending = loading.get(key);
    if (!pending) {
      pending = build(path, info).then((entry) => { cache.set(path, entry); return entry; })
        .finally(() => loading.delete(key));
      loading.set(key, pending);
    }
    return pending;
  }

  // A client that holds the current version gets 304 and no body.
  function fresh(request, file, etag) {
    const tags = request.headers["if-none-match"];
    if (tags) return tags.split(",").some((t) => t.trim().replace(/^W\//, "") === etag || t.trim() === "*");
    const since = Date.parse(request.headers["if-modified-since"] || "");
    return !Number.isNaN(since) && file.modified.getTime() <= since;
  }

  const server = createServer(async (request, response) => {
    try {
      if (request.method !== "GET" && request.method !== "HEAD") {
        response.writeHead(405, { Allow: "GET, HEAD" }).end();
        return;
      }
      let name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
      if (name.endsWith("/")) name += "index.html";
      if (name.split("/").some((part) => part.startsWith("."))) {
        response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      const asked = resolve(base, "." + name);
      if (!inside(asked)) {
        response.writeHead(403).end();
        return;
      }
      // Where a link really leads decides, not the name it is asked by.
      const path = await realpath(asked).catch(() => null);
      if (path && !inside(path)) {
        response.writeHead(403).end();
        return;
      }
      if (path && path.slice(base.length).split(sep).some((part) => part.startsWith("."))) {
        response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      const file = path && (await load(path).catch(() => null));
      if (!file) {
        response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      const accepted = request.headers["accept-encoding"] || "";
      const encoding = file.br && /\bbr\b/.test(accepted) ? "br" : file.gzip && /\bgzip\b/.test(accepted) ? "gzip" : "";
      const body = encoding === "br" ? file.br : encoding === "gzip" ? file.gzip : file.raw;
      // The compressed and the plain bodies are different representations: different tags.
      const etag = encoding ? file.etag.slice(0, -1) + "-" + encoding + '"' : file.etag;
      const headers = {
        "Content-Type": TYPES[extname(asked)] || "application/octet-stream",
        "Cache-Control": cacheControlFor(asked),
        "X-Content-Type-Options": "nosniff",
        ETag: etag,
        "Last-Modified": file.modified.toUTCString(),
      };
      if (file.gzip) headers["Vary"] = "Accept-Encoding";
      if (fresh(request, file, etag)) {
        response.writeHead(304, headers).end();
        return;
      }
      headers["Content-Length"] = body.length;
      if (encoding) headers["Content-Encoding"] = encoding;
      response.writeHead(200, headers);
      response.end(request.method === "HEAD" ? undefined : body);
    } catch {
      if (!response.headersSent) response.writeHead(400).end();
      else response.destroy();
    }
  });
  server.keepAliveTimeout = 5000;
  server.headersTimeout = 10000;
  server.requestTimeout = 30000;
  const open = new Set();
  server.on("connection", (socket) => {
    if (open.size >= maxConnections) {
      server.closeIdleConnections();
      for (const s of open) if (s.destroyed) open.delete(s);
    }
    if (open.size >= maxConnections) {
      socket.destroy();
      return;
    }
    open.add(socket);
    socket.once("close", () => open.delete(socket));
  });
  await new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, host, ok);
  });
  const address = server.address();
  return { server, url: `http://${host}:${address.port}/` };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let port = 8080;
  let root = join(fileURLToPath(new URL("..", import.meta.url)), "build", "web");
  for (let i = 0; i < args.length; i++) {
    if (args[i] === "--port") {
      port = Number(args[++i]);
      if (!Number.isInteger(port) || port < 0 || port > 65535) {
        console.error(`web-serve: --port needs a port number, not '${args[i]}'`);
        process.exit(2);
      }
    } else {
      root = args[i];
    }
  }
  stat(join(root, "index.html")).then(
    () => startServer({ root, port }).then(({ url }) => console.log(`Tiltyard is served at ${url}  (Ctrl+C stops)`),
      (error) => { console.error(`web-serve: cannot listen on 127.0.0.1:${port}: ${error.message}`); process.exit(1); }),
    () => { console.error(`web-serve: ${root} has no index.html; run make web first`); process.exit(1); });
}
