#!/usr/bin/env bash
# Plays a fixed set of headless runs (arena seeds 1-5 with every object, bots-only arena seeds
# 1-20 with their accounts, the tutorial, start scene, sea game and playground with their
# scripts) and writes each report into OUT. Two sets made by two builds must be byte-identical
# when a change is meant to leave the game's behaviour alone:  diff -r OUT_BEFORE OUT_AFTER
set -euo pipefail
bin="${1:?usage: report-set.sh TILTYARD_BINARY OUT_DIR}"
out="${2:?usage: report-set.sh TILTYARD_BINARY OUT_DIR}"
here="$(cd "$(dirname "$0")/.." && pwd)"
# The report's texts are English whatever the machine's locale says.
export LANG=C.UTF-8 LC_ALL= LC_MESSAGES=
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

run() {  # name, then the options
    local name="$1"; shift
    rm -rf "$data"/*
    "$bin" --headless --data-dir "$data" "$@" --report "$out/$name.json" >"$out/$name.out" 2>&1 || echo "exit $?" >>"$out/$name.out"
}

for seed in 1 2 3 4 5; do
    run "arena-$seed" --scene 2 --seconds 125 --seed "$seed" --report-objects
done
for seed in $(seq 1 20); do
    run "bots-$seed" --scene 2 --seconds 125 --seed "$seed" --bots-only --summary
done
run tutorial --scene 0 --seconds 90 --input "$here/tests/app/data/first_launch.json" --report-objects
run tutorial-mid --scene 0 --seconds 15 --input "$here/tests/app/data/first_launch.json" --report-objects
run start --scene 0 --seconds 5 --report-objects
for script in "$here"/tests/seashot/data/*.json; do
    run "sea-$(basename "$script" .json)" --scene SeaShot --seconds 12 --input "$script" --report-objects
done
run playground --scene Playground --seconds 20 --input "$here/tests/prototypes/data/playground_tour.json" --report-objects
