#!/usr/bin/python3
"""A balance-lab study spread over a Dask cluster: one task per shard, each calling the installed
`tiltyard simulate --shard K/N` on a worker, the parts' files gathered here and put together by
`tiltyard simulate --merge`, which refuses parts of other builds, tunings or seeds.

Usage: dask_study.py (--scheduler ADDRESS | --scheduler-file FILE) --matches N [--shards K]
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
SCRATCH_PREFIX = "tiltyard-shard-"
TRIES = 3


class MissingProgram(RuntimeError):
    """The program is not on the worker: running the task again cannot help."""


def _die_with_parent():
    # The study stops (and tidies its own scratch folder) when the worker running it is killed.
    try:
        import ctypes
        import signal

        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def _sweep_stale_scratch():
    """Removes the scratch folders of shards whose worker process is gone (killed mid-task)."""
    base = tempfile.gettempdir()
    try:
        names = os.listdir(base)
    except OSError:
        return
    for name in names:
        if not name.startswith(SCRATCH_PREFIX):
            continue
        pid = name[len(SCRATCH_PREFIX):].split("-", 1)[0]
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            os.kill(int(pid), 0)
        except ProcessLookupError:
            shutil.rmtree(os.path.join(base, name), ignore_errors=True)
        except OSError:
            pass


def play_shard(program, matches, seed, shard, shards, tuning_text, jobs):
    """Runs on a worker: one shard of the study in a private folder; its files and its exit."""
    _sweep_stale_scratch()
    scratch = tempfile.mkdtemp(prefix=f"{SCRATCH_PREFIX}{os.getpid()}-")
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
        try:
            done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False, preexec_fn=_die_with_parent)
        except (FileNotFoundError, PermissionError) as e:
            raise MissingProgram(f"the program '{program}' cannot be run on this worker ({e.strerror})") from None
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


def say(text):
    print(f"dask_study: {text}", file=sys.stderr, flush=True)


def run_shards(client, submit, shards, every=10.0):
    """Plays every shard, printing each one done, a line every `every` seconds while waiting,
    and each task run again after a failure (at most TRIES runs). The parts in shard order."""
    import time

    from distributed import wait

    start = time.monotonic()
    tries = {k: 1 for k in range(1, shards + 1)}
    pending = {submit(k, 1): k for k in range(1, shards + 1)}
    parts = {}
    while pending:
        try:
            done, _ = wait(list(pending), timeout=every, return_when="FIRST_COMPLETED")
        except TimeoutError:
            done = set()
        if not done:
            running = sum(1 for f in pending if f.status == "pending")
            say(f"{len(parts)} of {shards} shards done, {running} waiting or running, {time.monotonic() - start:.0f} s")
            continue
        for future in done:
            k = pending.pop(future)
            if future.status == "finished":
                parts[k] = future.result()
                say(f"shard {k}/{shards} done ({len(parts)} of {shards}, {time.monotonic() - start:.0f} s)")
                continue
            error = future.exception()
            if isinstance(error, MissingProgram):
                raise error
            if tries[k] >= TRIES:
                raise RuntimeError(f"shard {k}/{shards} failed {TRIES} times, the last: {error}")
            tries[k] += 1
            say(f"shard {k}/{shards} failed ({str(error).strip()[:200] or type(error).__name__}); "
                f"running it again with the same seeds (try {tries[k]} of {TRIES})")
            pending[submit(k, tries[k])] = k
    return [parts[k] for k in range(1, shards + 1)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--scheduler", help="the scheduler's address, tcp://HOST:PORT")
    where.add_argument("--scheduler-file", help="the file dask-scheduler --scheduler-file wrote")
    parser.add_argument("--matches", type=int, required=True)
    parser.add_argument("--shards", type=int, default=0,
                        help="how many tasks the study is split into (default: four per worker thread, so none idles at the end)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--tuning", help="a tuning file, read here and sent to every task")
    parser.add_argument("--jobs", type=int, default=0, help="worker processes per task (default: the worker's cores)")
    parser.add_argument("--program", default=shutil.which("tiltyard") or "tiltyard", help="the program that merges here")
    parser.add_argument("--worker-program", help="the program on the workers (default: --program)")
    parser.add_argument("--no-plots", action="store_true")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    if args.matches < 1 or not 0 <= args.shards <= args.matches:
        print("dask_study: --shards must be from 1 to --matches", file=sys.stderr)
        return 2
    if not (os.path.isfile(args.program) and os.access(args.program, os.X_OK)) and not shutil.which(args.program):
        print(f"dask_study: the program '{args.program}' is not there to merge the parts (give --program PATH)", file=sys.stderr)
        return 2

    from distributed import Client

    tuning_text = None
    if args.tuning:
        with open(args.tuning, encoding="utf-8") as f:
            tuning_text = f.read(1 << 20)
    worker_program = args.worker_program or args.program
    client = Client(args.scheduler) if args.scheduler else Client(scheduler_file=args.scheduler_file)
    try:
        threads = sum(client.nthreads().values()) or 1
        shards = args.shards or min(args.matches, 4 * threads)
        say(f"{args.matches} matches in {shards} shards on {len(client.nthreads())} workers ({threads} threads)")

        def submit(k, attempt):
            return client.submit(play_shard, worker_program, args.matches, args.seed, k, shards, tuning_text, args.jobs,
                                 key=f"tiltyard-shard-{args.seed}-{args.matches}-{k}-of-{shards}-try-{attempt}", pure=False,
                                 priority=shards - k)

        parts = run_shards(client, submit, shards)
    except MissingProgram as e:
        print(f"dask_study: {e} (give --worker-program PATH)", file=sys.stderr)
        return 2
    except RuntimeError as e:
        print(f"dask_study: {e}", file=sys.stderr)
        return 1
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
