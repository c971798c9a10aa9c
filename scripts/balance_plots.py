#!/usr/bin/env python3
"""The balance lab's plots, drawn from a study's matches.jsonl (one JSON object per match).

Usage: balance_plots.py DIR   reads DIR/matches.jsonl, writes four PNG files into DIR.
`tiltyard simulate --out DIR` runs it; run it by hand on merged results, for example after
concatenating the matches.jsonl files of several machines.
"""
import json
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

Z95 = 1.959963984540054


def wilson(wins, n):
    """95 % Wilson interval of a share."""
    if n == 0:
        return 0.0, 1.0
    p = wins / n
    d = 1 + Z95 * Z95 / n
    centre = (p + Z95 * Z95 / (2 * n)) / d
    half = Z95 * math.sqrt(p * (1 - p) / n + Z95 * Z95 / (4 * n * n)) / d
    return max(0.0, centre - half), min(1.0, centre + half)


def load(path):
    matches = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line:
                matches.append(json.loads(line))
    return matches


def share_bars(ax, labels, wins, n, colours, fair, title):
    shares = [w / n for w in wins]
    lows, highs = zip(*(wilson(w, n) for w in wins)) if wins else ((), ())
    errors = [[max(0.0, s - lo) for s, lo in zip(shares, lows)], [max(0.0, hi - s) for s, hi in zip(shares, highs)]]
    x = range(len(labels))
    ax.bar(x, [100 * s for s in shares], color=colours, edgecolor="#333333", linewidth=0.8)
    ax.errorbar(x, [100 * s for s in shares], yerr=[[100 * e for e in errors[0]], [100 * e for e in errors[1]]],
                fmt="none", ecolor="#222222", capsize=4, linewidth=1.2, label="95 % interval")
    for i, f in enumerate(fair):
        ax.hlines(100 * f, i - 0.4, i + 0.4, colors="#cc2222", linestyles="dashed", linewidth=1.4,
                  label="fair share" if i == 0 else None)
    ax.set_xticks(list(x))
    ax.set_xticklabels(labels)
    ax.set_ylabel("share of wins (%)")
    ax.set_title(title)
    # Head room above the tallest interval keeps the legend off the bars.
    top = max([100 * h for h in highs] + [100 * f for f in fair] + [1.0])
    ax.set_ylim(0, top * 1.3)
    ax.grid(axis="y", alpha=0.3)
    ax.legend(loc="upper right", fontsize=9, ncol=2)


def win_share(matches, out):
    n = len(matches)
    slots = {}
    for m in matches:
        for r in m["riders"]:
            if r is not None:
                slots.setdefault(r["slot"], {"colour": r["colour"], "breed": r["breed"], "wins": 0})
    for m in matches:
        slots.setdefault(m["winner"]["slot"], {"colour": "#888888", "breed": "", "wins": 0})["wins"] += 1
    order = sorted(slots)
    riders = max(1, len(order))

    breeds = {}
    for m in matches:
        for r in m["riders"]:
            if r is not None:
                breeds.setdefault(r["breed"], {"riders": 0, "wins": 0})["riders"] += 1
    for m in matches:
        breeds.setdefault(m["winner"]["breed"], {"riders": 0, "wins": 0})["wins"] += 1
    all_riders = sum(b["riders"] for b in breeds.values()) or 1
    breed_names = sorted(breeds)
    breed_colours = {"White": "#f2efe6", "Brown": "#9a6a3c", "Black": "#3a3a3a"}

    fig, (left, right) = plt.subplots(1, 2, figsize=(12, 4.8), gridspec_kw={"width_ratios": [2.2, 1]})
    share_bars(left, [f"{s}\n{slots[s]['breed']}" for s in order], [slots[s]["wins"] for s in order], n,
               [slots[s]["colour"] for s in order], [1 / riders] * len(order), "Win share by roster slot")
    left.set_xlabel("roster slot (bar in the rider's colour) and mount breed")
    share_bars(right, breed_names, [breeds[b]["wins"] for b in breed_names], n,
               [breed_colours.get(b, "#888888") for b in breed_names],
               [breeds[b]["riders"] / all_riders for b in breed_names], "Win share by mount breed")
    right.set_xlabel("mount breed (fair share: its riders' share)")
    fig.suptitle(f"Who wins: {n} bots-only arena matches")
    fig.tight_layout()
    fig.savefig(os.path.join(out, "win_share.png"), dpi=110)
    plt.close(fig)


def winner_scores(matches, out):
    scores = sorted(m["winner"]["score"] for m in matches)
    fig, ax = plt.subplots(figsize=(8, 4.8))
    # Whole-point scores: bin edges on half points, so no bin catches two scores by chance.
    step = max(1, int(math.ceil((scores[-1] - scores[0] + 1) / 40)))
    edges = [scores[0] - 0.5 + i * step for i in range(int((scores[-1] - scores[0]) // step) + 2)]
    ax.hist(scores, bins=edges, color="#3f7fd0", edgecolor="#1c3d66")
    mean = sum(scores) / len(scores)
    median = scores[len(scores) // 2] if len(scores) % 2 else (scores[len(scores) // 2 - 1] + scores[len(scores) // 2]) / 2
    ax.axvline(mean, color="#cc2222", linestyle="dashed", linewidth=1.5, label=f"mean {mean:.1f}")
    ax.axvline(median, color="#222222", linestyle="dotted", linewidth=1.5, label=f"median {median:g}")
    ax.set_xlabel("winner's final score (points)")
    ax.set_ylabel("matches")
    ax.set_title(f"Winners' scores, {len(scores)} matches")
    ax.grid(axis="y", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(out, "winner_scores.png"), dpi=110)
    plt.close(fig)


def knockouts_per_minute(matches, out, width=10.0):
    # Whole bins only: a match ends a frame after its countdown, which would leave a sliver.
    length = min(m["seconds"] for m in matches)
    bins = max(1, int(length // width))
    per_match = []
    for m in matches:
        counts = [0] * bins
        for t, _striker, _struck, _points in m["knockOutLog"]:
            if t < bins * width:
                counts[int(t // width)] += 1
        per_match.append(counts)
    n = len(per_match)
    scale = 60.0 / width
    means, lows, highs = [], [], []
    for b in range(bins):
        values = [c[b] * scale for c in per_match]
        mean = sum(values) / n
        spread = math.sqrt(sum((v - mean) ** 2 for v in values) / (n - 1)) if n > 1 else 0.0
        half = Z95 * spread / math.sqrt(n)
        means.append(mean)
        lows.append(max(0.0, mean - half))
        highs.append(mean + half)
    centres = [(b + 0.5) * width for b in range(bins)]
    fig, ax = plt.subplots(figsize=(8, 4.8))
    ax.fill_between(centres, lows, highs, color="#e0a030", alpha=0.35, label="95 % interval of the mean")
    ax.plot(centres, means, color="#b06000", marker="o", markersize=3, label="mean over matches")
    ax.set_xlabel(f"match time (s), {width:g} s bins")
    ax.set_ylabel("knock-outs per minute")
    ax.set_title(f"Knock-outs per minute over the match, {n} matches")
    ax.set_ylim(bottom=0)
    ax.grid(alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(out, "knockouts_per_minute.png"), dpi=110)
    plt.close(fig)


def props_standing(matches, out):
    every = matches[0].get("propsEvery", 5)
    samples = max(len(m["propsStanding"]) for m in matches)
    times, means, lows, highs = [], [], [], []
    for i in range(samples):
        values = sorted(m["propsStanding"][i] for m in matches if i < len(m["propsStanding"]))
        if not values:
            continue
        times.append(i * every)
        means.append(sum(values) / len(values))
        lows.append(values[int(0.1 * (len(values) - 1))])
        highs.append(values[int(math.ceil(0.9 * (len(values) - 1)))])
    fig, ax = plt.subplots(figsize=(8, 4.8))
    ax.fill_between(times, lows, highs, color="#60b060", alpha=0.35, label="10th to 90th percentile")
    ax.plot(times, means, color="#206020", linewidth=2, label="mean")
    ax.set_xlabel("match time (s)")
    ax.set_ylabel("props standing")
    ax.set_title(f"Props standing over the match, {len(matches)} matches")
    ax.set_ylim(bottom=0)
    ax.grid(alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(out, "props_standing.png"), dpi=110)
    plt.close(fig)


def main():
    if len(sys.argv) != 2:
        print("usage: balance_plots.py DIR", file=sys.stderr)
        return 2
    out = sys.argv[1]
    matches = load(os.path.join(out, "matches.jsonl"))
    if not matches:
        print("balance_plots: no matches in " + os.path.join(out, "matches.jsonl"), file=sys.stderr)
        return 1
    win_share(matches, out)
    winner_scores(matches, out)
    knockouts_per_minute(matches, out)
    props_standing(matches, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
