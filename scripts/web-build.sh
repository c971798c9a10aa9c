#!/usr/bin/env bash
# Builds the browser version into build/web: index.html, the script and the .wasm (their names
# carry their content hash), the service worker sw.js, the web manifest and the icons, each with
# a .gz (and, with Debian's brotli tool, a .br) copy beside it. The compile happens in build/web-cmake (libraries fetched there by
# scripts/web-deps.sh); build/web is replaced whole only once everything is ready.
# Usage: scripts/web-build.sh        (JOBS=N sets the parallel compile jobs, 8 at most)
#        scripts/web-build.sh --cli  also the game's command line as WebAssembly for Node, into
#                                    build/web-cli (the cross-build replay test replays with it)
set -euo pipefail
cli=0
for arg in "$@"; do
  case "$arg" in
    --cli) cli=1 ;;
    *) echo "web-build: unknown option '$arg'" >&2; exit 2 ;;
  esac
done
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

# Built for size: the page's frame is spent drawing, and every byte of the .wasm is waited for
# before the first frame.
emcmake cmake -S "$root" -B "$work" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-Oz -flto -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -flto -DNDEBUG" \
  -DTILTYARD_BUILD_TESTS=OFF -DTILTYARD_BUILD_BENCH=OFF \
  -DTILTYARD_WEB_DEPS="$work/deps" -DTILTYARD_WEB_FONT="$font" >/dev/null
cmake --build "$work" --target tiltyard_web -j "$jobs"
if [ "$cli" = 1 ]; then
  cmake --build "$work" --target tiltyard_cli -j "$jobs"
  rm -rf "$root/build/web-cli.tmp"
  mkdir -p "$root/build/web-cli.tmp"
  cp "$work/src/app/web/tiltyard-cli.js" "$work/src/app/web/tiltyard-cli.wasm" "$root/build/web-cli.tmp/"
  rm -rf "$root/build/web-cli"
  mv "$root/build/web-cli.tmp" "$root/build/web-cli"
fi

# The page's inputs as compiled; scripts/web-package.mjs makes a build of the site out of them
# (tests/web packages them once more to play a new build over an old one).
input="$work/package-input"
rm -rf "$input"
mkdir -p "$input"
cp "$work/src/app/web/tiltyard.js" "$work/src/app/web/tiltyard.wasm" "$page/index.html" "$page/sw.js" \
  "$page/manifest.webmanifest" "$page/board.js" "$input/"
# The effects' sounds and the music loops, fetched by the game after its first frame.
cp "$root/resources/sounds/sounds.ogg" "$root/resources/sounds/music.ogg" "$root/resources/sounds/music.json" "$input/"
bash "$root/scripts/web-icons.sh" "$input"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/CMakeCache.txt")"
[ -n "$version" ] || { echo "web-build: no project version in $work/CMakeCache.txt" >&2; exit 1; }

stage="$out.tmp"
rm -rf "$stage"
build="$(node "$root/scripts/web-package.mjs" "$input" "$stage" "$version")"

# Compressed copies beside each file, for static hosts that send them as they are.
brotli_tool="$(command -v brotli || true)"
for f in "$stage"/*; do
  gzip -9 -n -k "$f"
  if [ -n "$brotli_tool" ]; then "$brotli_tool" -q 11 -k "$f"; fi
done
rm -rf "$out"
mv "$stage" "$out"
# The deployment's board setting, none until one is set (scripts/serve.sh writes one): a page
# that asked for a missing file would log an error in every visitor's console.
printf '{}\n' > "$out/board.json"

echo "web-build: $out (build $build)"
for f in "$out"/*; do
  case "$f" in *.gz|*.br|*/board.json) continue ;; esac
  printf '  %-28s %9d bytes, gzip -9 %9d' "$(basename "$f")" "$(stat -c %s "$f")" "$(stat -c %s "$f.gz")"
  if [ -f "$f.br" ]; then printf ', brotli %9d' "$(stat -c %s "$f.br")"; fi
  echo
done
[ -n "$brotli_tool" ] || echo "web-build: no brotli tool, so no .br copies (scripts/install-deps.sh --browser installs it)"
