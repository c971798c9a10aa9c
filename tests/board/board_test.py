#!/usr/bin/env python3
"""The daily board through the real programs: tiltyard-board on a database (SQLite, or the
PostgreSQL named by TILTYARD_BOARD_DATABASE), proving entries with the tiltyard program's replay.

    board_test.py BOARD-PROGRAM GAME-PROGRAM [unittest options]
"""
import concurrent.futures
import copy
import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request

BOARD, GAME = sys.argv[1], sys.argv[2]
TODAY, YESTERDAY, OLD = "2027-01-04", "2027-01-03", "2027-01-02"
SCRATCH = tempfile.TemporaryDirectory(prefix="tiltyard-board-test.")
POSTGRES = os.environ.get("TILTYARD_BOARD_DATABASE", "")
_database_count = 0
# Under AddressSanitizer the programs need their whole address space and run several times slower.
SANITIZED = os.environ.get("TILTYARD_BOARD_TEST_SANITIZED") == "1"
AT_ONCE = 20 if SANITIZED else 100
LIMITS = ["--memory-mb", "0", "--cpu-seconds", "300", "--wall-seconds", "600"] if SANITIZED else []


def record(day, variant, botsOnly=False):
    """A daily match of `day` played to its end by a short scripted ride; `variant` moves it."""
    folder = os.path.join(SCRATCH.name, f"rec-{day}-{variant}-{int(botsOnly)}")
    os.makedirs(folder, exist_ok=True)
    script = os.path.join(folder, "input.json")
    x = 300 + 7 * variant
    with open(script, "w") as f:
        json.dump([{"t": 1, "pointer": "down", "x": 540, "y": 400},
                   {"t": 1.5, "pointer": "move", "x": x, "y": 900},
                   {"t": 20 + variant * 0.05, "pointer": "up", "x": x, "y": 900}], f)
    out = os.path.join(folder, "replay.json")
    args = [GAME, "--headless", "--daily", "--date", day, "--seconds", "125", "--input", script,
            "--record", out, "--data-dir", os.path.join(folder, "data")]
    if botsOnly:
        args.append("--bots-only")
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        return json.load(f)


def record_from_the_start_scene(day):
    """A visit that opens on the start scene and takes its "Daily challenge" button, as the window
    and the page do (a newcomer reads the rules card and rides on from it): the recording's seed
    is the visit's own, its `today` names the day."""
    folder = os.path.join(SCRATCH.name, f"visit-{day}")
    os.makedirs(folder, exist_ok=True)
    script = os.path.join(folder, "input.json")
    with open(script, "w") as f:
        json.dump([{"t": 0.5, "click": "DailyButton"}, {"t": 0.8, "click": "RulesButton"}, {"t": 2, "pointer": "down", "x": 540, "y": 400},
                   {"t": 2.5, "pointer": "move", "x": 300, "y": 900}, {"t": 20, "pointer": "up", "x": 300, "y": 900}], f)
    out = os.path.join(folder, "replay.json")
    subprocess.run([GAME, "--headless", "--scene", "0", "--date", day, "--seconds", "128", "--input", script,
                    "--record", out, "--data-dir", os.path.join(folder, "data")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        return json.load(f)


def record_many(day, count, start=0):
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(lambda i: record(day, i), range(start, start + count)))


def fresh_database():
    """A database of its own for each board: a new SQLite file, or the PostgreSQL emptied."""
    global _database_count
    _database_count += 1
    if not POSTGRES:
        return "sqlite:" + os.path.join(SCRATCH.name, f"board-{_database_count}.db")
    subprocess.run(["psql", POSTGRES, "-q", "-c", "DROP TABLE IF EXISTS entries, board_schema"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return POSTGRES


class BoardProcess:
    def __init__(self, database, *extra, workers=2):
        self.database = database
        self.folder = tempfile.mkdtemp(dir=SCRATCH.name)
        port_file = os.path.join(self.folder, "port")
        self.log = open(os.path.join(self.folder, "log"), "w+")
        self.process = subprocess.Popen(
            [BOARD, "--port", "0", "--port-file", port_file, "--database", database, "--today", TODAY,
             "--verifier", GAME, "--workers", str(workers), "--max-replay-bytes", "400000",
             "--submits-per-minute", "1000", *LIMITS, *extra],
            stdout=subprocess.DEVNULL, stderr=self.log)
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("the board did not start: " + self.logged())
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.read())

    def logged(self):
        if self.log.closed:
            return ""
        self.log.flush()
        self.log.seek(0)
        return self.log.read()

    def request(self, method, path, body=None, headers=None, raw=None):
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", method=method, data=data,
                                     headers={"Content-Type": "application/json", **(headers or {})})
        try:
            with urllib.request.urlopen(req, timeout=60) as r:
                return r.status, json.loads(r.read() or b"{}"), dict(r.headers)
        except urllib.error.HTTPError as e:
            text = e.read()
            return e.code, json.loads(text) if text else {}, dict(e.headers)

    def submit(self, replay, day=TODAY, name="Sir Test", player="device-0001"):
        return self.request("POST", f"/api/daily/{day}/entries", {"name": name, "player": player, "replay": replay})

    def entry(self, day, entry_id):
        return self.request("GET", f"/api/daily/{day}/entries/{entry_id}")[1]

    def settled(self, day, entry_id, timeout=600 if SANITIZED else 60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            e = self.entry(day, entry_id)
            if e.get("status") in ("verified", "refused"):
                return e
            time.sleep(0.05)
        raise AssertionError(f"entry {entry_id} was not settled: {e}")

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            self.process.wait(timeout=30)
        self.log.close()
        return self.process.returncode


class Base(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.today = record(TODAY, 0)
        cls.board = BoardProcess(fresh_database())

    @classmethod
    def tearDownClass(cls):
        cls.board.stop()


class Verification(Base):
    def test_a_real_daily_is_verified_with_the_servers_own_figures(self):
        status, answer, _ = self.board.submit(self.today, name="  Sir\tTest  \n")
        self.assertEqual((status, answer["status"]), (202, "queued"))
        entry = self.board.settled(TODAY, answer["id"])
        expected = self.today["outcome"]["results"]
        self.assertEqual(entry["status"], "verified", entry)
        self.assertEqual(entry["name"], "SirTest")
        for key in ("rank", "riders", "points", "knockOuts"):
            self.assertEqual(entry[key], expected[key], key)
        self.assertAlmostEqual(entry["timeAlive"], expected["timeAlive"])
        self.assertGreaterEqual(entry["place"], 1)
        top = self.board.request("GET", f"/api/daily/{TODAY}/top?n=10")[1]
        self.assertIn(answer["id"], [e["id"] for e in top["entries"]])
        around = self.board.request("GET", f"/api/daily/{TODAY}/around/{answer['id']}")[1]
        self.assertEqual(around["entry"]["id"], answer["id"])
        # The same replay again is answered with its first entry.
        status, again, _ = self.board.submit(self.today, name="Someone Else")
        self.assertEqual((status, again["id"], again["duplicate"]), (200, answer["id"], True))

    def test_yesterdays_daily_is_taken_and_older_days_are_closed(self):
        status, answer, _ = self.board.submit(record(YESTERDAY, 0), day=YESTERDAY)
        self.assertEqual(status, 202)
        self.assertEqual(self.board.settled(YESTERDAY, answer["id"])["status"], "verified")
        status, answer, _ = self.board.submit(record(OLD, 0), day=OLD)
        self.assertEqual(status, 409)
        self.assertIn("today and yesterday", answer["error"])

    def test_a_daily_from_the_start_scenes_button_verifies_on_the_next_day(self):
        visit = record_from_the_start_scene(YESTERDAY)
        self.assertGreater(visit["lastMatchFrame"], 0)
        _, answer, _ = self.board.submit(visit, day=YESTERDAY)
        entry = self.board.settled(YESTERDAY, answer["id"])
        self.assertEqual(entry["status"], "verified", entry)
        self.assertEqual(entry["rank"], visit["outcome"]["results"]["rank"])
        # The same visit is no match of another day.
        wrong_day = copy.deepcopy(visit)
        wrong_day["today"] = TODAY
        entry = self.board.settled(TODAY, self.board.submit(wrong_day)[1]["id"])
        self.assertEqual(entry["status"], "refused")

    def test_forged_and_foreign_replays_are_refused_with_a_reason(self):
        forged = copy.deepcopy(self.today)
        forged["outcome"]["results"]["points"] = 999
        forged["outcome"]["riders"][0]["scores"] = 999
        other_build = copy.deepcopy(self.today)
        other_build["gameVersion"] = "1.0.0 (000000000000/0000000000000000)"
        endless = copy.deepcopy(self.today)
        endless["frames"] = 10 ** 9
        endless["frameDeltas"] = [[10 ** 9, 1 / 60]]
        bots = record(TODAY, 1, botsOnly=True)
        tuned = copy.deepcopy(self.today)
        tuned["tuning"] = {"botSpeed": 99}
        cases = [  # name, replay, refused at once, words of the reason
            ("forged outcome", forged, False, "ended differently"),
            ("another day's replay", record(YESTERDAY, 5), True, "another day's replay"),
            ("another build's replay", other_build, True, "build this board does not list"),
            ("endless replay", endless, True, "longer than one daily match"),
            ("bots-only run", bots, True, "bots-only"),
            ("own tuning", tuned, True, "tuning"),
        ]
        for name, replay, at_once, reason in cases:
            with self.subTest(name):
                status, answer, _ = self.board.submit(replay)
                if at_once:
                    self.assertEqual((status, answer["status"]), (200, "refused"), answer)
                    self.assertIn(reason, answer["reason"])
                entry = self.board.settled(TODAY, answer["id"])
                self.assertEqual(entry["status"], "refused", entry)
                self.assertIn(reason, entry["reason"])
                self.assertNotIn("place", entry)

    def test_malformed_entries_are_refused_before_anything_is_stored(self):
        deep = "[" * 5000 + "]" * 5000
        big = json.dumps({"name": "Big", "player": "device-0001", "replay": {"pad": "x" * 500000}})
        cases = [  # name, raw body, status, words of the error
            ("oversized", big.encode(), 413, "too large"),
            ("deep", ('{"name":"Deep","player":"device-0001","replay":' + deep + "}").encode(), 400, "nested"),
            ("not JSON", b"{not json", 400, "not a JSON entry"),
            ("no replay", json.dumps({"name": "A", "player": "device-0001"}).encode(), 400, "no replay"),
            ("no player id", json.dumps({"name": "A", "replay": self.today}).encode(), 400, "player id"),
            ("a name the filter drops", json.dumps({"name": "\u0418\u0432\u0430\u043d", "player": "device-0001",
                                                     "replay": self.today}).encode(), 400, "name"),
            ("an empty name", json.dumps({"name": " \n\t", "player": "device-0001", "replay": self.today}).encode(),
             400, "name"),
        ]
        for name, raw, status, words in cases:
            with self.subTest(name):
                got, answer, _ = self.board.request("POST", f"/api/daily/{TODAY}/entries", raw=raw)
                self.assertEqual(got, status, answer)
                self.assertIn(words, answer["error"])
        self.assertEqual(self.board.request("GET", f"/api/daily/{TODAY}/entries/999999")[0], 404)
        self.assertEqual(self.board.request("GET", f"/api/daily/{TODAY}/top?n=1000")[0], 400)
        self.assertEqual(self.board.request("GET", "/api/daily/2027-02-30/top")[0], 200)  # no entries, no error

    def test_health_answers(self):
        status, answer, _ = self.board.request("GET", "/health")
        self.assertEqual((status, answer["status"]), (200, "ok"))


class Limits(unittest.TestCase):
    def test_cors_rate_limits_and_the_verifiers_wall_clock(self):
        # A verifier that never ends: the board's wall-clock limit stops it and says so.
        folder = tempfile.mkdtemp(dir=SCRATCH.name)
        slow = os.path.join(folder, "slow-tiltyard")
        with open(slow, "w") as f:
            f.write(f'#!/bin/sh\ncase " $* " in *" --record "*) exec "{GAME}" "$@";; esac\nexec sleep 60\n')
        os.chmod(slow, 0o755)
        board = BoardProcess(fresh_database(), "--verifier", slow, "--wall-seconds", "1",
                             "--submits-per-minute", "3", "--page-origin", "https://page.example")
        try:
            _, answer, _ = board.submit(record(TODAY, 0))
            entry = board.settled(TODAY, answer["id"])
            self.assertEqual(entry["status"], "refused")
            self.assertIn("ran past the verifier's 1 s", entry["reason"])
            _, _, headers = board.request("GET", f"/api/daily/{TODAY}/top", headers={"Origin": "https://page.example"})
            self.assertEqual(headers.get("Access-Control-Allow-Origin"), "https://page.example")
            _, _, headers = board.request("GET", f"/api/daily/{TODAY}/top", headers={"Origin": "https://elsewhere.example"})
            self.assertNotIn("Access-Control-Allow-Origin", headers)
            statuses = [board.submit({"format": "x"})[0] for _ in range(4)]
            self.assertEqual(statuses[-1], 429)
        finally:
            board.stop()


class Load(unittest.TestCase):
    def test_a_hundred_concurrent_submissions_lose_none(self):
        replays = record_many(TODAY, AT_ONCE, start=100)
        board = BoardProcess(fresh_database(), workers=4)
        try:
            barrier = threading.Barrier(AT_ONCE)

            def send(i):
                barrier.wait()
                return board.submit(replays[i], name=f"Rider {i}", player=f"device-{i:04d}")

            with concurrent.futures.ThreadPoolExecutor(max_workers=AT_ONCE) as pool:
                answers = list(pool.map(send, range(AT_ONCE)))
            self.assertEqual([a[0] for a in answers], [202] * AT_ONCE)
            ids = [a[1]["id"] for a in answers]
            self.assertEqual(len(set(ids)), AT_ONCE)
            entries = [board.settled(TODAY, i, timeout=900) for i in ids]
            self.assertEqual([e["status"] for e in entries], ["verified"] * AT_ONCE)
            top = board.request("GET", f"/api/daily/{TODAY}/top?n=100")[1]["entries"]
            self.assertEqual(sorted(e["id"] for e in top), sorted(ids))
            self.assertEqual([e["place"] for e in top], list(range(1, AT_ONCE + 1)))
            keys = [(e["rank"], -e["points"], e["id"]) for e in top]
            self.assertEqual(keys, sorted(keys))
        finally:
            board.stop()

    def test_a_killed_board_loses_no_accepted_entry(self):
        replays = record_many(TODAY, 12, start=300)
        database = fresh_database()
        board = BoardProcess(database, "--lease-seconds", "30" if SANITIZED else "2", workers=1)
        ids = [board.submit(r, player=f"device-{i:04d}")[1]["id"] for i, r in enumerate(replays)]
        # Killed while it verifies: some entries done, one taken, the rest waiting.
        board.settled(TODAY, ids[0])
        self.assertNotEqual(board.stop(signal.SIGKILL), 0)
        board = BoardProcess(database, "--lease-seconds", "30" if SANITIZED else "2", workers=2)
        try:
            self.assertEqual([board.settled(TODAY, i)["status"] for i in ids], ["verified"] * len(ids))
        finally:
            self.assertEqual(board.stop(), 0)


class Scaling(unittest.TestCase):
    def test_verifiers_of_their_own_take_the_work_of_a_board_that_only_serves(self):
        database = fresh_database()
        migrated = subprocess.run([BOARD, "migrate", "--database", database, "--serve-only"], capture_output=True, text=True)
        self.assertEqual(migrated.returncode, 0, migrated.stderr)
        front = BoardProcess(database, "--serve-only", workers=0)
        verifiers = [subprocess.Popen([BOARD, "--verify-only", "--database", database, "--verifier", GAME, "--workers", "2", *LIMITS],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for _ in range(2)]
        try:
            ids = [front.submit(r, player=f"device-{i:04d}")[1]["id"] for i, r in enumerate(record_many(TODAY, 6, start=500))]
            self.assertEqual([front.settled(TODAY, i)["status"] for i in ids], ["verified"] * 6)
        finally:
            front.stop()
            for v in verifiers:
                v.terminate()
                self.assertEqual(v.wait(timeout=30), 0)


@unittest.skipIf(POSTGRES, "the online backup is SQLite's")
class Backup(unittest.TestCase):
    def test_a_backup_of_a_running_board_holds_its_entries(self):
        database = fresh_database()
        board = BoardProcess(database)
        try:
            _, answer, _ = board.submit(record(TODAY, 0))
            board.settled(TODAY, answer["id"])
            copy_path = os.path.join(board.folder, "backup.db")
            subprocess.run([BOARD, "backup", database, copy_path], check=True)
        finally:
            board.stop()
        restored = BoardProcess("sqlite:" + copy_path)
        try:
            self.assertEqual(restored.entry(TODAY, answer["id"])["status"], "verified")
        finally:
            restored.stop()


class GamesOwnClient(unittest.TestCase):
    """`tiltyard --board URL`: the window's client, through a headless daily played as the window
    plays it (the player's choice, "consent", is what board.json in the data folder keeps)."""

    @classmethod
    def setUpClass(cls):
        cls.board = BoardProcess(fresh_database())
        cls.url = f"http://127.0.0.1:{cls.board.port}"

    @classmethod
    def tearDownClass(cls):
        cls.board.stop()

    def play(self, data, *extra, consent=None, variant=0):
        os.makedirs(data, exist_ok=True)
        if consent is not None:
            with open(os.path.join(data, "board.json"), "w") as f:
                json.dump({"consent": consent}, f)
        script = os.path.join(data, "input.json")
        x = 300 + 7 * variant
        with open(script, "w") as f:
            json.dump([{"t": 1, "pointer": "down", "x": 540, "y": 400}, {"t": 1.5, "pointer": "move", "x": x, "y": 900},
                       {"t": 20 + variant * 0.05, "pointer": "up", "x": x, "y": 900}], f)
        run = subprocess.run([GAME, "--headless", "--daily", "--date", TODAY, "--seconds", "125", "--input", script,
                              "--data-dir", data, *extra], capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run, self.state(data)

    @staticmethod
    def state(data):
        try:
            with open(os.path.join(data, "board.json")) as f:
                return json.load(f)
        except FileNotFoundError:
            return {}

    def test_a_daily_goes_to_the_board_once_and_is_verified(self):
        data = os.path.join(SCRATCH.name, "client-on")
        _, state = self.play(data, "--board", self.url, consent=True, variant=11)
        self.assertEqual(state["pending"], [])
        entry = self.board.settled(TODAY, state["sent"][TODAY])
        self.assertEqual(entry["status"], "verified", entry)
        self.assertRegex(state["player"], r"^[0-9a-f]{32}$")
        # One entry a day: a second daily of the same day sends nothing more.
        _, again = self.play(data, "--board", self.url, variant=12)
        self.assertEqual((again["sent"], again["player"]), (state["sent"], state["player"]))

    def test_without_an_address_or_the_players_choice_nothing_is_sent(self):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        listener.settimeout(0.5)
        url = f"http://127.0.0.1:{listener.getsockname()[1]}"
        for name, consent, extra in [("no address", True, []), ("never asked", None, ["--board", url]),
                                     ("said no", False, ["--board", url])]:
            with self.subTest(name):
                _, state = self.play(os.path.join(SCRATCH.name, "client-" + name.replace(" ", "-")), *extra, consent=consent)
                self.assertEqual((state.get("pending", []), state.get("sent", {})), ([], {}))
                with self.assertRaises(socket.timeout):
                    listener.accept()
        listener.close()

    def test_offline_the_entry_waits_and_goes_on_the_next_launch(self):
        closed = socket.socket()
        closed.bind(("127.0.0.1", 0))
        away = f"http://127.0.0.1:{closed.getsockname()[1]}"
        closed.close()
        data = os.path.join(SCRATCH.name, "client-offline")
        run, state = self.play(data, "--board", away, consent=True, variant=13)
        self.assertIn("waits for the next launch", run.stderr)
        self.assertEqual([w["day"] for w in state["pending"]], [TODAY])
        later = subprocess.run([GAME, "--headless", "--scene", "0", "--seconds", "1", "--data-dir", data, "--board", self.url],
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(later.returncode, 0, later.stderr)
        state = self.state(data)
        self.assertEqual(state["pending"], [])
        self.assertEqual(self.board.settled(TODAY, state["sent"][TODAY])["status"], "verified")

    def test_a_bad_address_is_refused_with_its_reason(self):
        for url in ["https://127.0.0.1:8787", "ftp://127.0.0.1", "http://", "http://127.0.0.1:99999", "http://127.0.0.1/api", "127.0.0.1:8787"]:
            with self.subTest(url):
                run = subprocess.run([GAME, "--headless", "--daily", "--frames", "1", "--board", url,
                                      "--data-dir", os.path.join(SCRATCH.name, "client-bad")], capture_output=True, text=True, timeout=60)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn("--board", run.stderr)


class CommandLine(unittest.TestCase):
    def test_help_and_bad_options(self):
        shown = subprocess.run([BOARD, "--help"], capture_output=True, text=True)
        self.assertEqual(shown.returncode, 0)
        self.assertIn("POST /api/daily/DATE/entries", shown.stdout)
        cases = [(["--port", "99999"], "--port"), (["--bogus"], "unknown option"), (["--today", "2027-13-01"], "--today"),
                 (["--config", "/nonexistent/board.conf"], "config file")]
        for args, words in cases:
            with self.subTest(args):
                bad = subprocess.run([BOARD, *args], capture_output=True, text=True)
                self.assertEqual(bad.returncode, 2)
                self.assertIn(words, bad.stderr)

    def test_a_config_file_sets_what_the_command_line_does(self):
        folder = tempfile.mkdtemp(dir=SCRATCH.name)
        conf = os.path.join(folder, "board.conf")
        with open(conf, "w") as f:
            f.write("# a test board\nsubmits-per-minute = 1\nreads-per-minute = 100\n")
        board = BoardProcess(fresh_database(), "--config", conf, "--submits-per-minute", "2")
        try:
            statuses = [board.submit({"format": "x"})[0] for _ in range(3)]
            self.assertEqual(statuses, [200, 200, 429])
        finally:
            board.stop()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
