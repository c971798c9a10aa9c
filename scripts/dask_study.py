#!/usr/bin/python3
"""A balance-lab study spread over a Dask cluster: one task per shard, each calling the installed
`tiltyard simulate --shard K/N` on a worker, the parts' files gathered here and put together by
`tiltyard simulate --merge`, which refuses parts of other builds, tunings or seeds.

Usage: dask_study.py (--scheduler ADDRESS | --scheduler-file FILE) --matches N --shards K
                     [--seed S] [--tuning FILE] [--jobs J] [--program PATH] [--worker-program PATH]
                     [--no-plots] --out DIR

The workers need the same build of the program (the merge checks it) but no shared folder: a
task sends its part's files back with its result. Run it with Debian's /usr/bin/python3, which
has python3-distributed.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

PART_FILES = ("study.json", "summary.txt", "matches.csv", "matches.jsonl")


def play_shard(program, matches, seed, shard, shards, tuning_text, jobs):
    """Runs on a worker: one shard of the study in a private folder; its files and its exit."""
    scratch = tempfile.mkdtemp(prefix="tiltyard-shard-")
    try:
        command = [program, "simulate", "--matches", str(matches), "--seed", str(seed), "--shard", f"{shard}/{shards}",
                   "--out", os.path.join(scratch, "part"), "--no-plots"]
        if jobs:
            command += ["--jobs", str(jobs)]
        if tuning_text is not None:
            tuning = os.path.join(scratch, "tuning.json")
            with open(tuning, "w", encoding="utf-8") as f:
                f.write(tuning_text)
            command += ["--tuning", tuning]
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
        if done.returncode != 0:
            raise RuntimeError(f"shard {shard}/{shards}: {program} exited {done.returncode}: "
                               f"{done.stderr.decode('utf-8', 'replace').strip()[-500:]}")
        files = {}
        for name in PART_FILES:
            with open(os.path.join(scratch, "part", name), "rb") as f:
                files[name] = f.read()
        return files
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--scheduler", help="the scheduler's address, tcp://HOST:PORT")
    where.add_argument("--scheduler-file", help="the file dask-scheduler --scheduler-file wrote")
    parser.add_argument("--matches", type=int, required=True)
    parser.add_argument("--shards", type=int, required=True, help="how many tasks the study is split into")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--tuning", help="a tuning file, read here and sent to every task")
    parser.add_argument("--jobs", type=int, default=0, help="worker processes per task (default: the worker's cores)")
    parser.add_argument("--program", default=shutil.which("tiltyard") or "tiltyard", help="the program that merges here")
    parser.add_argument("--worker-program", help="the program on the workers (default: --program)")
    parser.add_argument("--no-plots", action="store_true")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    if args.matches < 1 or not 1 <= args.shards <= args.matches:
        print("dask_study: --shards must be from 1 to --matches", file=sys.stderr)
        return 2

    from distributed import Client

    tuning_text = None
    if args.tuning:
        with open(args.tuning, encoding="utf-8") as f:
            tuning_text = f.read(1 << 20)
    worker_program = args.worker_program or args.program
    client = Client(args.scheduler) if args.scheduler else Client(scheduler_file=args.scheduler_file)
    try:
        futures = [client.submit(play_shard, worker_program, args.matches, args.seed, k, args.shards, tuning_text, args.jobs,
                                 key=f"tiltyard-shard-{args.seed}-{args.matches}-{k}-of-{args.shards}", pure=False, retries=2)
                   for k in range(1, args.shards + 1)]
        parts = client.gather(futures)
    finally:
        client.close()

    parts_dir = os.path.join(args.out, "parts")
    os.makedirs(parts_dir, exist_ok=True)
    folders = []
    for k, files in enumerate(parts, start=1):
        folder = os.path.join(parts_dir, f"part-{k}")
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            # The worker names what it sends back: only a part's own plain file names are written.
            if name not in PART_FILES or os.path.basename(name) != name or not isinstance(data, bytes):
                print(f"dask_study: part {k} sent a file named {name!r}, not one of a part's files", file=sys.stderr)
                return 1
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        folders.append(folder)
    command = [args.program, "simulate", "--merge", *folders, "--out", args.out]
    if args.no_plots:
        command.append("--no-plots")
    return subprocess.run(command, check=False).returncode


if __name__ == "__main__":
    sys.exit(main())
