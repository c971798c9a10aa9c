#!/usr/bin/env bash
# The README's gallery command, through the real script and game: one state at one size renders
# a PNG into the folder given, and an unknown state fails with a message.
set -euo pipefail
script="$1"
binary="$2"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bash "$script" --binary "$binary" --out "$out" --only start --sizes 300x650 >/dev/null
png="$out/start-portrait.png"
[ -s "$png" ] || { echo "no picture at $png"; exit 1; }
[ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "$png is not a PNG"; exit 1; }
if bash "$script" --binary "$binary" --out "$out" --only no-such-state --sizes 300x650 2>"$out/err"; then
  echo "an unknown state passed"
  exit 1
fi
grep -q "no state named no-such-state" "$out/err" || { echo "no message for an unknown state"; cat "$out/err"; exit 1; }
