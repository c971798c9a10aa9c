// Serves the browser build on the loopback address: `make serve` and the browser test use it.
// Static files only, from one folder; paths that leave it are refused. Text and the .wasm go
// out compressed to clients that accept it, as a real host would send them: the build's own
// .br or .gz copy beside the file when there is one, else gzip made here.
// Usage: node scripts/web-serve.mjs [DIR] [--port N]     (default build/web, port 8080)
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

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
};
const COMPRESSED = new Set([".html", ".js", ".mjs", ".wasm", ".webmanifest", ".json", ".svg", ".css"]);

export async function startServer({ root, host = "127.0.0.1", port = 8080 } = {}) {
  const base = resolve(root);
  const cache = new Map();  // path -> {mtime, raw, gzip, br}

  async function copyBeside(path, info) {
    const copy = await stat(path).catch(() => null);
    return copy && copy.isFile() && copy.mtimeMs >= info.mtimeMs ? readFile(path) : null;
  }

  async function load(path) {
    const info = await stat(path);
    if (!info.isFile()) return null;
    const hit = cache.get(path);
    if (hit && hit.mtime === info.mtimeMs) return hit;
    const raw = await readFile(path);
    const compressible = COMPRESSED.has(extname(path));
    const gzip = (await copyBeside(path + ".gz", info)) || (compressible ? gzipSync(raw, { level: 9 }) : null);
    const entry = { mtime: info.mtimeMs, raw, gzip: compressible ? gzip : null, br: compressible ? await copyBeside(path + ".br", info) : null };
    cache.set(path, entry);
    return entry;
  }

  const server = createServer(async (request, response) => {
    try {
      if (request.method !== "GET" && request.method !== "HEAD") {
        response.writeHead(405, { Allow: "GET, HEAD" }).end();
        return;
      }
      let name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
      if (name.endsWith("/")) name += "index.html";
      const path = resolve(base, "." + name);
      if (path !== base && !path.startsWith(base + sep)) {
        response.writeHead(403).end();
        return;
      }
      const file = await load(path).catch(() => null);
      if (!file) {
        response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      const accepted = request.headers["accept-encoding"] || "";
      const encoding = file.br && /\bbr\b/.test(accepted) ? "br" : file.gzip && /\bgzip\b/.test(accepted) ? "gzip" : "";
      const body = encoding === "br" ? file.br : encoding === "gzip" ? file.gzip : file.raw;
      const headers = {
        "Content-Type": TYPES[extname(path)] || "application/octet-stream",
        "Content-Length": body.length,
        "Cache-Control": "no-cache",
        "X-Content-Type-Options": "nosniff",
      };
      if (encoding) headers["Content-Encoding"] = encoding;
      if (file.gzip) headers["Vary"] = "Accept-Encoding";
      response.writeHead(200, headers);
      response.end(request.method === "HEAD" ? undefined : body);
    } catch {
      if (!response.headersSent) response.writeHead(400).end();
      else response.destroy();
    }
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
