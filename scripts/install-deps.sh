#!/usr/bin/env bash
# Installs the Debian packages Tiltyard needs. Idempotent: a quick no-op when all are present.
# Usage: scripts/install-deps.sh [--window] [--browser] [--fuzz]
#   (no flag)   build + tests + headless runner
#   --window    also what a windowed run under Xvfb needs (tests use it)
#   --browser   also the browser build (emscripten and the JS tools it runs) and the browser test
#   --fuzz      also clang with libFuzzer (make fuzz)
set -euo pipefail

packages=(
  build-essential cmake pkg-config make git
  libbullet-dev nlohmann-json3-dev libglm-dev libstb-dev
  libglfw3-dev libgles-dev libegl-dev libimgui-dev fonts-dejavu-core libopenal-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth libgl1-mesa-dri sox
  # desktop install and package: icons from the SVG, entry and metainfo checks, the .deb
  librsvg2-bin desktop-file-utils appstream dpkg-dev fakeroot help2man lintian
  python3 python3-matplotlib
  # the balance lab's statistics and its cluster
  python3-scipy python3-distributed python3-optuna
  # musl's math sources, compiled into every build so that all of them round alike
  emscripten
  # the daily board's server: HTTP, its two databases (and the PostgreSQL its tests start)
  libcpp-httplib-dev libssl-dev libsqlite3-dev sqlite3 libpqxx-dev postgresql
)
for arg in "$@"; do
  case "$arg" in
    --window) ;;  # window packages are part of the base set: the tests render under Xvfb
    --browser)
      packages+=(chromium nodejs emscripten node-acorn binaryen dpkg-dev fonttools brotli)
      # A nodejs that bundles its own npm conflicts with the separate npm package.
      command -v npm >/dev/null 2>&1 || packages+=(npm) ;;
    --fuzz) packages+=(clang libclang-rt-dev) ;;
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
# Another install (an unattended upgrade, a second make) may hold the package manager's lock:
# wait for it, a bounded while, instead of failing.
wait_for_lock() {
  local tries=0 out
  while :; do
    if out=$("$@" 2>&1); then
      [ -n "$out" ] && printf '%s\n' "$out"
      return 0
    fi
    if grep -qiE 'could not get lock|unable to lock|lock-frontend|is another process using it' <<<"$out" && [ $tries -lt 60 ]; then
      [ $tries -eq 0 ] && echo "install-deps: another package install holds the lock; waiting for it (at most 10 minutes)" >&2
      tries=$((tries + 1))
      sleep 10
      continue
    fi
    printf '%s\n' "$out" >&2
    return 1
  done
}
wait_for_lock "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
wait_for_lock "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
