// What the browser test and the measurements share: the build served on the loopback address,
// and Debian's Chromium (found on PATH, no downloaded browser) with a phone's screen and touch.
import { accessSync, constants, existsSync } from "node:fs";
import { delimiter, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { startServer } from "../../scripts/web-serve.mjs";

// TILTYARD_WEB_ROOT serves another build (to measure two side by side).
export const WEB_ROOT = process.env.TILTYARD_WEB_ROOT || fileURLToPath(new URL("../../build/web", import.meta.url));

// A mid-size phone held upright.
export const PHONE = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
};

export function findChromium() {
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    for (const dir of (process.env.PATH || "").split(delimiter)) {
      if (!dir) continue;
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {}
    }
  }
  throw new Error("no chromium on PATH: run scripts/install-deps.sh --browser");
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // No GPU here: WebGL2 runs on the software rasterizer.
    // Chromium's sandbox cannot start as root, and only there is it left off.
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
      ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
  });
}

export async function serveBuild() {
  if (!existsSync(join(WEB_ROOT, "index.html"))) throw new Error(`${WEB_ROOT} has no index.html: run make web first`);
  return startServer({ root: WEB_ROOT, port: 0 });
}

// Resolves once the game has drawn its first frame; rejects with the page's own message when
// it cannot start.
export async function waitForFirstFrame(page, timeout = 30000) {
  await page.waitForFunction(() => window.tiltyardFirstFrame || /cannot start/.test(document.getElementById("loading-text")?.textContent || ""),
    null, { timeout });
  const failed = await page.evaluate(() => (window.tiltyardFirstFrame ? "" : document.getElementById("loading-text").textContent));
  if (failed) throw new Error(failed);
}

export function report(page, objects = false) {
  return page.evaluate((o) => window.tiltyardReport(o), objects);
}
