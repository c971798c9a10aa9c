#!/usr/bin/env bash
# The pacing measure the README quotes, through the real program: two matches a player, one line
# each, the idle player earning only the ride's 10 a match.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(/usr/bin/python3 "$here/scripts/measure-pacing.py" "$1" 2)"
echo "$out"
[ "$(echo "$out" | wc -l)" -eq 3 ] || { echo "want three players' lines"; exit 1; }
echo "$out" | grep -q '^idle: 10 XP a match; level 10: 405 matches' || { echo "the idle player earns 10 a match"; exit 1; }
echo "$out" | grep -q '^pilot (a strike every 1.6 s): [0-9]* XP a match; level 10: [0-9]* matches, [0-9.]* h; level 20' || { echo "no pilot line"; exit 1; }
