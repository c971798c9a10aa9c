#!/usr/bin/env bash
# `make serve`: the browser build on http://127.0.0.1:8080 and, when tiltyard-board is built, a
# daily board beside it on http://127.0.0.1:8787 over the embedded database build/board/board.db.
# The page learns the board's address from build/web/board.json (its deployment setting); without
# a built board the page is served alone and plays as it always did.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="$root/build/web"
board="$root/build/release/src/board/tiltyard-board"
game="$root/build/release/src/app/tiltyard"
[ -f "$web/index.html" ] || { echo "serve: no browser build in build/web (make web builds it)" >&2; exit 1; }
printf '{}\n' > "$web/board.json"  # no board
if [ -x "$board" ] && [ -x "$game" ]; then
  # The page's recordings name its build: version and commit, as the browser build was made.
  version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/web-cmake/CMakeCache.txt" 2>/dev/null || true)"
  commit="$(sed -n 's/.*return "\([^"]*\)";.*/\1/p' "$root/build/web-cmake/src/app/BuildCommit.cpp" 2>/dev/null || true)"
  mkdir -p "$root/build/board"
  "$board" --database "sqlite:$root/build/board/board.db" --verifier "$game" --port 8787 \
    --page-origin http://127.0.0.1:8080 ${version:+--build "$version ($commit)"} &
  board_pid=$!
  trap 'kill "$board_pid" 2>/dev/null || true; printf "{}\\n" > "$web/board.json"' EXIT
  printf '{"url": "http://127.0.0.1:8787"}\n' > "$web/board.json"
  echo "serve: the daily board on http://127.0.0.1:8787 (build/board/board.db)"
fi
node "$root/scripts/web-serve.mjs" "$web"
