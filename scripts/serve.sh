#!/usr/bin/env bash
# `make serve`: the browser build on http://127.0.0.1:8080 and, when tiltyard-board is built, a
# daily board beside it on http://127.0.0.1:8787 over the embedded database build/board/board.db
# (PORT and BOARD_PORT choose others, BOARD_DB another database file, WEB another build folder).
# The page learns the board's address from build/web/board.json (its deployment setting); without
# a built board the page is served alone and plays as it always did.
set -euo pipefail
port="${PORT:-8080}"
board_port="${BOARD_PORT:-8787}"
root="$(cd "$(dirname "$0")/.." && pwd)"
web="${WEB:-$root/build/web}"
board="$root/build/release/src/board/tiltyard-board"
game="$root/build/release/src/app/tiltyard"
[ -f "$web/index.html" ] || { echo "serve: no browser build in build/web (make web builds it)" >&2; exit 1; }
printf '{}\n' > "$web/board.json"  # no board
if [ -x "$board" ] && [ -x "$game" ]; then
  # The page's recordings name the commit the browser build was made from.
  commit="$(sed -n 's/.*return "\([^"]*\)";.*/\1/p' "$root/build/web-cmake/src/app/BuildCommit.cpp" 2>/dev/null || true)"
  database="${BOARD_DB:-$root/build/board/board.db}"
  mkdir -p "$(dirname "$database")"
  "$board" --database "sqlite:$database" --verifier "$game" --port "$board_port" \
    --page-origin "http://127.0.0.1:$port" ${commit:+--build-commit "$commit"} &
  board_pid=$!
  trap 'kill "$board_pid" 2>/dev/null || true; printf "{}\\n" > "$web/board.json"' EXIT
  printf '{"url": "http://127.0.0.1:%s"}\n' "$board_port" > "$web/board.json"
  echo "serve: the daily board on http://127.0.0.1:$board_port ($database)"
fi
node "$root/scripts/web-serve.mjs" "$web" --port "$port"
