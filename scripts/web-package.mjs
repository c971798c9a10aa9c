// Turns the compiled page into one build of the site: the script and the .wasm get their content
// hash in their names (a host that caches for long can never pair an old .wasm with a new
// script), the page names them, and the service worker lists every file of this build under a
// cache named after it. Usage: node scripts/web-package.mjs IN_DIR OUT_DIR VERSION
//   IN_DIR: tiltyard.js, tiltyard.wasm, index.html and sw.js (the templates), the manifest, icons
// Prints the build's name (VERSION-HASH).
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readFileSync, readdirSync, renameSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [input, output, version] = process.argv.slice(2);
if (!input || !output || !version || !/^[0-9A-Za-z.+~-]+$/.test(version)) {
  console.error("usage: node scripts/web-package.mjs IN_DIR OUT_DIR VERSION");
  process.exit(2);
}

const hashOf = (bytes) => createHash("sha256").update(bytes).digest("hex");
function writeAtomically(path, content) {
  writeFileSync(path + ".tmp", content);
  renameSync(path + ".tmp", path);
}

mkdirSync(output, { recursive: true });
const hashed = {};
for (const name of ["tiltyard.js", "tiltyard.wasm"]) {
  const bytes = readFileSync(join(input, name));
  const [stem, extension] = name.split(".");
  hashed[name] = `${stem}.${hashOf(bytes).slice(0, 12)}.${extension}`;
  copyFileSync(join(input, name), join(output, hashed[name]));
}
const plain = readdirSync(input).filter((name) => !(name in hashed) && name !== "index.html" && name !== "sw.js"
  && statSync(join(input, name)).isFile());
for (const name of plain) copyFileSync(join(input, name), join(output, name));

// The build's name covers every file, so any change makes a new cache.
const digest = createHash("sha256");
for (const name of [...Object.values(hashed), ...plain].sort()) digest.update(name).update(hashOf(readFileSync(join(output, name))));
digest.update(readFileSync(join(input, "index.html"))).update(readFileSync(join(input, "sw.js")));
const build = `${version}-${digest.digest("hex").slice(0, 12)}`;

const wasmSize = statSync(join(input, "tiltyard.wasm")).size;
const page = readFileSync(join(input, "index.html"), "utf8")
  .replaceAll("@WASM_SIZE@", String(wasmSize))
  .replaceAll("@WASM_FILE@", hashed["tiltyard.wasm"])
  .replaceAll("@JS_FILE@", hashed["tiltyard.js"])
  .replaceAll("@VERSION@", version)
  .replaceAll("@BUILD@", build);
writeAtomically(join(output, "index.html"), page);

const files = ["./", "index.html", ...Object.values(hashed), ...plain].sort();
const worker = readFileSync(join(input, "sw.js"), "utf8")
  .replaceAll("@BUILD@", build)
  .replaceAll("@FILES@", JSON.stringify(files));
writeAtomically(join(output, "sw.js"), worker);
console.log(build);
