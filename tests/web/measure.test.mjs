// `npm run measure` as the README shows it, with one load of each kind: it must still print
// every figure it is documented to print.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";

test("the measurements print the downloads, the first frame and the arena's frame rate and frame cost", () => {
  const here = fileURLToPath(new URL(".", import.meta.url));
  const out = execFileSync(process.execPath, ["measure.mjs", "1"], { cwd: here, encoding: "utf8", timeout: 240000 });
  assert.match(out, /Downloads \(raw, gzip -9, brotli -q 11\):/);
  assert.match(out, /before the first frame +[\d.]+ KB +[\d.]+ KB +[\d.]+ KB/);
  assert.match(out, /new browser each load: +\d+ ms/);
  for (const dpr of [3, 1]) {
    const line = out.split("\n").find((l) => l.startsWith(`Arena, 390x844 at ${dpr}x:`));
    assert.ok(line, `an arena line at ${dpr}x in:\n${out}`);
    const [, fps, frame, play, perSecond, draw] = line.match(/([\d.]+) frames per second; a frame \(mean of \d+\) ([\d.]+) ms: play ([\d.]+) ms \(([\d.]+) ms a game second\), drawing ([\d.]+) ms/) || [];
    assert.ok(Number(fps) > 0, line);
    assert.ok(Number(play) > 0 && Number(perSecond) > 0 && Number(draw) > 0, line);
    assert.ok(Math.abs(Number(play) + Number(draw) - Number(frame)) < 0.01 + 0.01 * Number(frame), line);
  }
});
