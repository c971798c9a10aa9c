#!/usr/bin/env python3
"""How fast a player climbs the levels: plays arena matches headless with three scripted
players on fresh records and prints, for each, the experience a match gives on average and the
matches and hours of play to levels 10, 20 and 30 (the day's goals, at most 75 a day, left out).

    /usr/bin/python3 scripts/measure-pacing.py BINARY [MATCHES]
"""
import json
import math
import os
import subprocess
import sys
import tempfile


def ride(seed, every):
    """Steers a new way every `every` seconds, strikes on lifting, presses revive."""
    events, state, t = [], (seed * 2654435761 + 1) % 2**32, 0.5
    while t < 124:
        state = (state * 1664525 + 1013904223) % 2**32
        angle = ((state >> 8) % 360) * math.pi / 180
        hold = min(every - 0.2, 0.6 + ((state >> 20) % 8) * 0.1)
        events += [{"t": t, "pointer": "down", "x": 540, "y": 1500},
                   {"t": t, "joystick": [math.cos(angle), math.sin(angle)]},
                   {"t": t + hold, "joystick": None},
                   {"t": t + hold, "pointer": "up", "x": 540, "y": 1500},
                   {"t": t + hold + 0.1, "click": "ReviveButton"}]
        t += every
    return events


PLAYERS = {"idle": None, "pilot (a strike every 1.6 s)": 1.6, "busy (a strike every 0.9 s)": 0.9}
LEVELS = (10, 20, 30)
MATCH_MINUTES = 2.25  # the two-minute countdown and the results


def main():
    binary = sys.argv[1]
    matches = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    for name, every in PLAYERS.items():
        gained = []
        with tempfile.TemporaryDirectory() as data:
            for seed in range(1, matches + 1):
                args = [binary, "--headless", "--scene", "2", "--seconds", "125", "--seed", str(seed),
                        "--date", "2027-01-04", "--data-dir", data, "--report", "-"]
                if every:
                    script = os.path.join(data, "ride.json")
                    with open(script, "w") as f:
                        json.dump(ride(seed, every), f)
                    args += ["--input", script]
                out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
                results = json.loads(out)["results"]
                gained.append(results["xpGained"] - 25 * len(results.get("goalsMet", [])))
        mean = sum(gained) / len(gained)
        cells = []
        for level in LEVELS:
            need = 50 * (level - 1) ** 2
            n = math.ceil(need / mean)
            cells.append(f"level {level}: {n} matches, {n * MATCH_MINUTES / 60:.1f} h")
        print(f"{name}: {mean:.0f} XP a match; " + "; ".join(cells))


if __name__ == "__main__":
    main()
