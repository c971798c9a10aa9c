#!/usr/bin/env bash
# The balance lab on a real Dask cluster on this machine: a scheduler and two workers (Debian's
# python3-distributed), a small study in four shards through them, then the same study on one
# machine; the two must match byte for byte. The cluster is stopped however this ends.
# Usage: scripts/cluster-check.sh [PROGRAM]     (default build/release/src/app/tiltyard)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$root/build/release/src/app/tiltyard}")"
py=/usr/bin/python3
scratch="$(mktemp -d)"
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap stop EXIT
fail() { echo "cluster-check: $*" >&2; exit 1; }

# Everything on the loopback address: the scheduler runs what clients send, and its HTTP pages
# (served even without the dashboard) and the workers' would otherwise face the network.
"$py" /usr/bin/dask-scheduler --host 127.0.0.1 --port 0 --no-dashboard --dashboard-address 127.0.0.1:0 \
  --scheduler-file "$scratch/scheduler.json" \
  >"$scratch/scheduler.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/scheduler.json" ] && break; sleep 0.2; done
[ -s "$scratch/scheduler.json" ] || { cat "$scratch/scheduler.log" >&2; fail "the scheduler did not start"; }
for w in 1 2; do
  "$py" /usr/bin/dask-worker --scheduler-file "$scratch/scheduler.json" --host 127.0.0.1 --nthreads 1 --nworkers 1 \
    --no-dashboard --dashboard-address 127.0.0.1:0 \
    --local-directory "$scratch/worker-$w" >"$scratch/worker-$w.log" 2>&1 &
  pids+=($!)
done

echo '{"timer": 8, "enemysCount": 5}' >"$scratch/short.json"
"$py" "$root/scripts/dask_study.py" --scheduler-file "$scratch/scheduler.json" --program "$program" \
  --matches 24 --seed 300 --shards 4 --jobs 2 --tuning "$scratch/short.json" --no-plots --out "$scratch/cluster" >/dev/null \
  2>"$scratch/cluster.err"
# A program missing on the workers is one line and exit 2, not a traceback.
set +e
"$py" "$root/scripts/dask_study.py" --scheduler-file "$scratch/scheduler.json" --program "$program" \
  --worker-program "$scratch/no-such-tiltyard" --matches 4 --shards 2 --no-plots --out "$scratch/missing" 2>"$scratch/missing.err"
code=$?
set -e
[ "$code" -eq 2 ] || { cat "$scratch/missing.err" >&2; fail "a missing worker program exited $code, not 2"; }
grep -q "Traceback" "$scratch/missing.err" && { cat "$scratch/missing.err" >&2; fail "a missing worker program printed a traceback"; }
grep -q "cannot be run on this worker" "$scratch/missing.err" || { cat "$scratch/missing.err" >&2; fail "a missing worker program was not named"; }
grep -q "shard 4/4 done" "$scratch/cluster.err" || { cat "$scratch/cluster.err" >&2; fail "the driver printed no progress"; }
"$program" simulate --matches 24 --seed 300 --jobs 2 --tuning "$scratch/short.json" --no-plots --out "$scratch/local" \
  >/dev/null 2>&1
for f in matches.jsonl matches.csv summary.txt; do
  cmp -s "$scratch/cluster/$f" "$scratch/local/$f" || fail "$f from the cluster differs from the study on one machine"
done
grep -q "tcp://" "$scratch/scheduler.json" || fail "no scheduler address"
# Every port the cluster's processes (their children included) listen on is on the loopback address.
cluster_pids=" $(for pid in "${pids[@]}"; do echo "$pid"; pgrep -P "$pid" || true; done | tr '\n' ' ') "
open_ports=$(ss -H -ltnp 2>/dev/null | while read -r _ _ _ local _ users; do
  for pid in $(grep -o 'pid=[0-9]*' <<<"$users" | cut -d= -f2); do
    case "$cluster_pids" in *" $pid "*) echo "$local" ;; esac
  done
done)
[ -n "$open_ports" ] || fail "no listening port of the cluster seen"
outside=$(grep -v '^127\.0\.0\.1:' <<<"$open_ports" || true)
[ -z "$outside" ] || fail "the cluster listens beyond the loopback address: $(tr '\n' ' ' <<<"$outside")"
echo "cluster-check: 24 matches in 4 shards on a scheduler and 2 workers, byte for byte the study on one machine"
