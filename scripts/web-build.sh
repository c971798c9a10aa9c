#!/usr/bin/env bash
# Builds the browser version into build/web: index.html, tiltyard.js, tiltyard.wasm, the web
# manifest and the icons. The compile happens in build/web-cmake (libraries fetched there by
# scripts/web-deps.sh); build/web is replaced whole only once everything is ready.
# Usage: scripts/web-build.sh        (JOBS=N sets the parallel compile jobs, 8 at most)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$root/build/web-cmake"
out="$root/build/web"
page="$root/src/app/web/page"
jobs="${JOBS:-8}"
[ "$jobs" -gt 8 ] 2>/dev/null && jobs=8

for tool in emcmake emcc node pyftsubset; do
  command -v "$tool" >/dev/null || { echo "web-build: $tool is missing (scripts/install-deps.sh --browser installs it)" >&2; exit 1; }
done

bash "$root/scripts/web-deps.sh" "$work"

# emscripten's JS optimizer loads acorn through NODE_PATH.
acorn="$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package.json$' || true)"
[ -n "$acorn" ] || { echo "web-build: node-acorn is not installed" >&2; exit 1; }
export NODE_PATH="$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}"

# The overlay's font, cut to the characters the overlay loads (Latin-1, Latin Extended-A,
# punctuation, euro): the whole face would be a third of the download.
font_in=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
font="$work/font/DejaVuSans-Bold-subset.ttf"
if [ ! -s "$font" ] || [ "$font_in" -nt "$font" ]; then
  mkdir -p "$work/font"
  pyftsubset "$font_in" --unicodes="U+0020-017F,U+2010-2027,U+20AC" --no-hinting \
    --layout-features="" --output-file="$font.tmp"
  mv "$font.tmp" "$font"
fi

emcmake cmake -S "$root" -B "$work" -DCMAKE_BUILD_TYPE=Release \
  -DTILTYARD_BUILD_TESTS=OFF -DTILTYARD_BUILD_BENCH=OFF \
  -DTILTYARD_WEB_DEPS="$work/deps" -DTILTYARD_WEB_FONT="$font" >/dev/null
cmake --build "$work" --target tiltyard_web -j "$jobs"

stage="$out.tmp"
rm -rf "$stage"
mkdir -p "$stage"
cp "$work/src/app/web/tiltyard.js" "$work/src/app/web/tiltyard.wasm" "$stage/"
wasm_size="$(stat -c %s "$stage/tiltyard.wasm")"
sed "s/@WASM_SIZE@/$wasm_size/" "$page/index.html" > "$stage/index.html"
cp "$page/manifest.webmanifest" "$stage/"
node "$root/scripts/web-icons.mjs" "$stage"
rm -rf "$out"
mv "$stage" "$out"

echo "web-build: $out"
for f in "$out"/*; do
  printf '  %-22s %9d bytes, gzip -9 %9d\n' "$(basename "$f")" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done
