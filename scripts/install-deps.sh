#!/usr/bin/env bash
# Installs the Debian packages Tiltyard needs. Idempotent: a quick no-op when all are present.
# Usage: scripts/install-deps.sh [--window] [--browser]
#   (no flag)   build + tests + headless runner
#   --window    also what a windowed run under Xvfb needs (tests use it)
#   --browser   also the browser build (emscripten and the JS tools it runs) and the browser test
set -euo pipefail

packages=(
  build-essential cmake pkg-config make git
  libbullet-dev nlohmann-json3-dev libglm-dev libstb-dev
  libglfw3-dev libgles-dev libegl-dev libimgui-dev fonts-dejavu-core libopenal-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth libgl1-mesa-dri sox
  # desktop install and package: icons from the SVG, entry and metainfo checks, the .deb
  librsvg2-bin desktop-file-utils appstream dpkg-dev fakeroot
  python3 python3-matplotlib
)
for arg in "$@"; do
  case "$arg" in
    --window) ;;  # window packages are part of the base set: the tests render under Xvfb
    --browser)
      packages+=(chromium nodejs emscripten node-acorn binaryen dpkg-dev fonttools brotli)
      # A nodejs that bundles its own npm conflicts with the separate npm package.
      command -v npm >/dev/null 2>&1 || packages+=(npm) ;;
    *) echo "install-deps: unknown option '$arg'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
