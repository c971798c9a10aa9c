// The installed web app's manifest as built: it turns with the phone (every screen has an upright
// and a sideways layout) and every icon it names is in the build.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { WEB_ROOT } from "./browser.mjs";

test("the manifest allows both orientations and names only icons the build has", () => {
  const manifest = JSON.parse(readFileSync(join(WEB_ROOT, "manifest.webmanifest"), "utf8"));
  assert.equal(manifest.orientation, "any");
  assert.ok(manifest.icons.length > 0);
  for (const icon of manifest.icons) assert.ok(existsSync(join(WEB_ROOT, icon.src)), `${icon.src} is missing`);
});
