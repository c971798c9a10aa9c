#!/usr/bin/env bash
# The report set of the README: every run writes a report that parses and played its scene.
set -euo pipefail
bin="$1"
here="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bash "$here/scripts/report-set.sh" "$bin" "$out/a"
count=$(ls "$out/a"/*.json | wc -l)
sea=$(ls "$here"/tests/seashot/data/*.json | wc -l)
[ "$count" -eq $((29 + sea)) ] || { echo "expected $((29 + sea)) reports, found $count"; exit 1; }
for f in "$out/a"/*.json; do
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["frame"] > 0, sys.argv[1]' "$f"
done
grep -q '"winText"' "$out/a/arena-1.json" || { echo "arena-1 played no match"; exit 1; }
grep -q 'Winner:' "$out/a/bots-1.out" || { echo "bots-1 has no account of its match"; exit 1; }
echo "report set: $count reports"
