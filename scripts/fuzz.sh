#!/usr/bin/env bash
# Runs every libFuzzer harness of build/fuzz for SECONDS each, all at once, from the seed corpus
# in fuzz/corpus (new finds go to build/fuzz/corpus, crashes to build/fuzz/artifacts).
# Usage: scripts/fuzz.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-180}"
out=build/fuzz
mkdir -p "$out/artifacts" "$out/logs"
names=()
for harness in "$out"/fuzz/fuzz_*; do
  [ -x "$harness" ] || continue
  name="${harness##*/fuzz_}"
  names+=("$name")
  mkdir -p "$out/corpus/$name"
  "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" "fuzz/corpus/$name" >"$out/logs/$name.log" 2>&1 &
  pids+=($!)
done
[ ${#names[@]} -gt 0 ] || { echo "fuzz: no harness in $out/fuzz; build the fuzz preset first" >&2; exit 1; }
failed=0 passed=0
for i in "${!names[@]}"; do
  name="${names[$i]}"
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$name.log" | tail -1)
    echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, no fault"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAULT (log: $out/logs/$name.log; input kept in $out/artifacts)"
    grep -E "check failed|ERROR|SUMMARY" "$out/logs/$name.log" | head -5
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
