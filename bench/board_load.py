#!/usr/bin/env python3
"""The daily board under load, on the loopback only and bounded: N real daily replays sent by C
clients at once to a tiltyard-board on a scratch database, each followed until verified.
Prints verified entries a second, per core of verifying, the CPU a verification costs, p50/p99
from submit to verified, and whether any entry was lost.

    bench/board_load.py BOARD-PROGRAM GAME-PROGRAM [--entries N] [--clients C] [--workers W]
    tests/board/scratch_postgres.sh bench/board_load.py ...   (the same on PostgreSQL)
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.request

DAY = "2027-01-04"


def record(game, folder, variant):
    os.makedirs(folder, exist_ok=True)
    script = os.path.join(folder, "input.json")
    x = 200 + (variant * 7) % 700
    with open(script, "w") as f:
        json.dump([{"t": 1, "pointer": "down", "x": 540, "y": 400}, {"t": 1.5, "pointer": "move", "x": x, "y": 900},
                   {"t": 10 + (variant % 400) * 0.05, "pointer": "up", "x": x, "y": 900}], f)
    out = os.path.join(folder, "replay.json")
    subprocess.run([game, "--headless", "--daily", "--date", DAY, "--seconds", "125", "--input", script, "--record", out,
                    "--data-dir", os.path.join(folder, "data")], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        return f.read()


def cpu_seconds(pid):
    """The board's own CPU and its finished children's (the replays it waited for), in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    tick = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / tick, (int(fields[13]) + int(fields[14])) / tick


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("board")
    parser.add_argument("game")
    parser.add_argument("--entries", type=int, default=200)
    parser.add_argument("--clients", type=int, default=50)
    parser.add_argument("--workers", type=int, default=4)
    args = parser.parse_args()
    args.entries = max(1, min(args.entries, 2000))  # bounded: this is a loopback test, not a flood
    scratch = tempfile.mkdtemp(prefix="tiltyard-board-load.")
    database = os.environ.get("TILTYARD_BOARD_DATABASE") or "sqlite:" + os.path.join(scratch, "board.db")
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
        replays = list(pool.map(lambda i: record(args.game, os.path.join(scratch, f"r{i}"), i), range(args.entries)))
    bodies = [json.dumps({"name": f"Rider {i}", "player": f"load-{i:06d}", "replay": json.loads(r)}).encode()
              for i, r in enumerate(replays)]
    port_file = os.path.join(scratch, "port")
    board = subprocess.Popen([args.board, "--port", "0", "--port-file", port_file, "--database", database, "--today", DAY,
                              "--verifier", args.game, "--workers", str(args.workers), "--submits-per-minute", "1000000",
                              "--reads-per-minute", "1000000"], stderr=open(os.path.join(scratch, "log"), "w"))
    try:
        while not os.path.exists(port_file):
            if board.poll() is not None:
                sys.exit("the board did not start: " + open(os.path.join(scratch, "log")).read())
            time.sleep(0.05)
        base = f"http://127.0.0.1:{open(port_file).read().strip()}/api/daily/{DAY}"
        cpu_before = cpu_seconds(board.pid)

        def one(i):
            started = time.monotonic()
            request = urllib.request.Request(base + "/entries", data=bodies[i], method="POST",
                                             headers={"Content-Type": "application/json"})
            with urllib.request.urlopen(request, timeout=120) as r:
                entry = json.load(r)["id"]
            while True:
                with urllib.request.urlopen(f"{base}/entries/{entry}", timeout=120) as r:
                    status = json.load(r)["status"]
                if status in ("verified", "refused"):
                    return entry, status, time.monotonic() - started
                time.sleep(0.02)

        began = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.clients) as pool:
            results = list(pool.map(one, range(args.entries)))
        elapsed = time.monotonic() - began
        own, children = cpu_seconds(board.pid)
        own -= cpu_before[0]
        children -= cpu_before[1]
        with urllib.request.urlopen(f"{base}/top?n=100") as r:
            shown = len(json.load(r)["entries"])
    finally:
        board.terminate()
        board.wait(timeout=30)
    verified = sum(1 for _, status, _ in results if status == "verified")
    ids = {entry for entry, _, _ in results}
    latencies = sorted(t for _, _, t in results)
    p = lambda q: latencies[min(len(latencies) - 1, int(q * len(latencies)))]
    print(json.dumps({
        "database": "postgresql" if database.find("=") >= 0 else "sqlite",
        "entries": args.entries, "clients": args.clients, "workers": args.workers,
        "verified": verified, "lost": args.entries - len(ids) + (args.entries - verified), "onTheBoard": shown,
        "seconds": round(elapsed, 2),
        "verifiedPerSecond": round(verified / elapsed, 1),
        "verifiedPerSecondPerWorker": round(verified / elapsed / args.workers, 2),
        "cpuSecondsPerEntry": {"replay": round(children / max(verified, 1), 3), "board": round(own / max(verified, 1), 4)},
        "verifiedPerCoreSecond": round(verified / max(children + own, 1e-9), 2),
        "submitToVerifiedSeconds": {"p50": round(p(0.5), 3), "p99": round(p(0.99), 3)},
    }, indent=1))
    return 0 if verified == args.entries and len(ids) == args.entries else 1


if __name__ == "__main__":
    sys.exit(main())
