#!/usr/bin/env python3
"""Writes first_launch.json: a player's input script for a first launch, from the start
scene's play button through the tutorial to its finish button.

The route is found by playing: the game runs headless with the script so far, the report says
where the player's mount is and what still stands, and the next stretch of steering is added.
Runs are deterministic, so the finished script replays the same way. Run it again whenever the
tutorial arena's layout or tuning changes:

    python3 tests/app/data/plan_tutorial_run.py build/<folder>/src/app/tiltyard
"""
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PLAY_AT = 0.5        # the play button, in the start scene
PRESS_AT = 1.5       # the first touch in the tutorial arena
STRETCH = 0.4        # seconds of steering between two looks at the arena
FINGER = (540, 420)  # where the finger rests: clear of every button
PROP_VALUE = {"Destruct": 1, "DestructChest": 10}


def run(game, events, seconds, data_dir):
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "script.json")
        report = os.path.join(tmp, "report.json")
        with open(script, "w") as f:
            json.dump(events, f)
        for name in os.listdir(data_dir):
            os.remove(os.path.join(data_dir, name))
        subprocess.run([game, "--headless", "--data-dir", data_dir, "--input", script,
                        "--frames", str(round(seconds * 60)), "--report", report, "--report-objects"],
                       check=True)
        with open(report) as f:
            return json.load(f)


def player(report):
    return next(r for r in report["riders"] if r and r["isThisPlayer"])


def steer(events, t, dx, dz):
    length = math.hypot(dx, dz) or 1
    stick = [round(dx / length, 2), round(dz / length, 2)]
    last = next((e["joystick"] for e in reversed(events) if "joystick" in e), None)
    if stick != last:
        events.append({"t": round(t, 3), "joystick": stick})


def plan(game):
    data_dir = tempfile.mkdtemp()
    events = [{"t": PLAY_AT, "click": "PlayButton"},
              {"t": PRESS_AT, "pointer": "down", "x": FINGER[0], "y": FINGER[1]}]
    t = PRESS_AT
    finger_down = True
    while t < 400:
        report = run(game, events, t, data_dir)
        step = report["tutorial"]["step"]
        me = player(report)
        x, _, z = me["position"]
        at = t + 0.005
        print("%6.2f s  step %d  score %d  at (%.1f, %.1f)" % (t, step, me["scores"], x, z), file=sys.stderr)
        if report["tutorial"]["finishButton"]:
            events.append({"t": round(at, 3), "click": "FinishButton"})
            return events, at + 1.5
        if step >= 4:
            if finger_down:
                events.append({"t": round(at, 3), "pointer": "up", "x": FINGER[0], "y": FINGER[1]})
                events.append({"t": round(at, 3), "joystick": None})
                finger_down = False
            t += STRETCH
            continue
        if not finger_down:
            events.append({"t": round(at, 3), "pointer": "down", "x": FINGER[0], "y": FINGER[1]})
            finger_down = True
        if step == 3 and me["canAttack"]:
            # Lift the finger: the dash at the opponent in reach.
            events.append({"t": round(at, 3), "pointer": "up", "x": FINGER[0], "y": FINGER[1]})
            finger_down = False
            t += 1.5
            continue
        if step <= 1:
            targets = [(o["position"], PROP_VALUE[o["tag"]]) for o in report["objects"] if o["tag"] in PROP_VALUE]
        else:
            targets = [(r["position"], 1) for r in report["riders"]
                       if r and not r["isThisPlayer"] and r["aLive"] and "position" in r]
        if not targets:
            raise SystemExit("nothing left to ride to at %.2f s (step %d)" % (t, step))
        goal, _ = max(targets, key=lambda tv: tv[1] / (math.hypot(tv[0][0] - x, tv[0][2] - z) + 4))
        steer(events, at, goal[0] - x, goal[2] - z)
        t += STRETCH
    raise SystemExit("the tutorial did not finish")


def main():
    game = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "../../../build/release/src/app/tiltyard")
    events, end = plan(game)
    with open(os.path.join(HERE, "first_launch.json"), "w") as f:
        f.write("[\n" + ",\n".join("  " + json.dumps(e) for e in events) + "\n]\n")
    print("first_launch.json: %d events; run it for %.1f seconds" % (len(events), end))


if __name__ == "__main__":
    main()
