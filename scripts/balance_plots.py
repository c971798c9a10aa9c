#!/usr/bin/env python3
"""The balance lab's plots and comparisons, drawn from studies' matches.jsonl (one JSON object
per match). `tiltyard simulate` runs it (it is packed into the program and installed beside it).

Usage: balance_plots.py DIR                     reads DIR/matches.jsonl, writes the PNG files into DIR
       balance_plots.py compare OUT D PLOTS A B [C ...]
                                                two or more studies: each metric's difference from
                                                A with its 95 % interval, a chi-square across slots
                                                and studies, each pair Holm-adjusted, the matches
                                                needed to detect D (a win-share difference) and
                                                what the studies' own size can detect; prints it,
                                                writes OUT/compare.txt, OUT/compare.json and (PLOTS
                                                1) the forest plot OUT/compare.png
       balance_plots.py search PROGRAM OUT BASE MATCHES SEED JOBS METRIC TARGET TOLERANCE TRIALS KEY LO HI WHOLE ...
                                                an Optuna search of the tuning keys for a target
                                                value of a metric, each trial a study (OUT/trial-N);
                                                resumable (OUT/search.db); OUT/best.json
       balance_plots.py sweep OUT KEY PLOTS V1 DIR1 V2 DIR2 ...
                                                each metric against the swept value: OUT/sweep.csv
                                                and (PLOTS 1) OUT/sweep.png
"""
import json
import math
import os
import sys

try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt  # noqa: E402
except ImportError:  # the statistics work without it; `check` says what is missing
    plt = None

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
                slot = slots.setdefault(r["slot"], {"colour": r["colour"], "breed": r["breed"], "wins": 0})
                # With breeds dealt each match a slot rides no one breed.
                if slot["breed"] != r["breed"]:
                    slot["breed"] = "mixed"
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


def margin_of(m):
    if "winnerMargin" in m:
        return m["winnerMargin"]
    others = [r["score"] for r in m["riders"] if r is not None and r["slot"] != m["winner"]["slot"]]
    return max(0, m["winner"]["score"] - max(others)) if others else 0


def winner_margin(matches, out):
    margins = sorted(margin_of(m) for m in matches)
    fig, ax = plt.subplots(figsize=(8, 4.8))
    step = max(1, int(math.ceil((margins[-1] - margins[0] + 1) / 40)))
    edges = [margins[0] - 0.5 + i * step for i in range(int((margins[-1] - margins[0]) // step) + 2)]
    ax.hist(margins, bins=edges, color="#8a5cc0", edgecolor="#3f2466")
    median = margins[len(margins) // 2] if len(margins) % 2 else (margins[len(margins) // 2 - 1] + margins[len(margins) // 2]) / 2
    close = sum(1 for v in margins if v <= 10) / len(margins)
    ax.axvline(median, color="#222222", linestyle="dotted", linewidth=1.5, label=f"median {median:g}")
    ax.set_xlabel("winner's lead over the runner-up at the end (points)")
    ax.set_ylabel("matches")
    ax.set_title(f"Winner's margin, {len(margins)} matches ({100 * close:.0f} % won by 10 points or fewer)")
    ax.grid(axis="y", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(out, "winner_margin.png"), dpi=110)
    plt.close(fig)


def knockout_map(matches, out):
    """Where knock-outs happen: a heat map of the struck riders' places on the arena's ground."""
    xs, zs = [], []
    for m in matches:
        for x, z in m.get("knockOutPlaces", []):
            xs.append(x)
            zs.append(z)
    fig, ax = plt.subplots(figsize=(7, 6))
    if xs:
        # Square cells over the ground the riders reached.
        x0, x1, z0, z1 = min(xs), max(xs), min(zs), max(zs)
        side = max(x1 - x0, z1 - z0, 1.0) / 2 + 1
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        extent = [[cx - side, cx + side], [cz - side, cz + side]]
        _, _, _, image = ax.hist2d(xs, zs, bins=40, range=extent, cmap="inferno", cmin=1)
        fig.colorbar(image, ax=ax, label="knock-outs per cell")
        ax.set_xlim(*extent[0])
        ax.set_ylim(*extent[1])
    ax.set_aspect("equal")
    ax.set_facecolor("#1a1a1a")
    ax.set_xlabel("x (units)")
    ax.set_ylabel("z (units)")
    ax.set_title(f"Where knock-outs happen: {len(xs)} in {len(matches)} matches")
    fig.tight_layout()
    fig.savefig(os.path.join(out, "knockout_map.png"), dpi=110)
    plt.close(fig)


def load_metrics(folder):
    """The design figures `tiltyard simulate` wrote beside the rows (None for an older folder)."""
    path = os.path.join(folder, "metrics.json")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def leader_panel(ax, metrics, title="Does the leader win?"):
    """The share of matches the one leader at each time went on to win, with 95 % intervals."""
    rows = metrics.get("leaderWins", []) if metrics else []
    if rows:
        times = [r["time"] for r in rows]
        shares = [100 * r["share"] for r in rows]
        ax.fill_between(times, [100 * r["low"] for r in rows], [100 * r["high"] for r in rows], color="#3f7fd0", alpha=0.3,
                        label="95 % interval")
        ax.plot(times, shares, color="#1c3d66", marker="o", label="leader then won")
        ax.axhline(100 * metrics["fairShare"], color="#cc2222", linestyle="dashed", linewidth=1.4, label="fair share")
        at60 = [r for r in rows if r["time"] == 60]
        if at60:
            ax.annotate(f"at 60 s: {100 * at60[0]['share']:.1f} %", (60, 100 * at60[0]["share"]), textcoords="offset points",
                        xytext=(8, 12), fontsize=9)
        ax.legend(loc="upper left", fontsize=9)
    ax.set_xlabel("match time (s)")
    ax.set_ylabel("matches won by the leader at that time (%)")
    ax.set_ylim(0, 105)
    ax.set_title(title)
    ax.grid(alpha=0.3)


def leader_wins(metrics, out):
    modes = metrics.get("byMode", {})
    panels = [(f"mode \"{metrics.get('mode', 'Arena')}\"", metrics)] + ([(f"mode \"{m}\"", v) for m, v in sorted(modes.items())] if len(modes) > 1 else [])
    fig, axes = plt.subplots(1, len(panels), figsize=(8 * len(panels), 4.8), squeeze=False)
    for ax, (name, figures) in zip(axes[0], panels):
        leader_panel(ax, figures, f"Does the leader win? {name}, {figures['matches']} matches")
    fig.tight_layout()
    fig.savefig(os.path.join(out, "leader_wins.png"), dpi=110)
    plt.close(fig)


def score_lead(matches, out, metrics=None):
    every = matches[0].get("propsEvery", 5)
    samples = max((len(m.get("scoreLead", [])) for m in matches), default=0)
    times, medians, lows, highs = [], [], [], []
    for i in range(samples):
        values = sorted(m["scoreLead"][i] for m in matches if i < len(m.get("scoreLead", [])))
        times.append(i * every)
        medians.append(values[len(values) // 2])
        lows.append(values[int(0.1 * (len(values) - 1))])
        highs.append(values[int(math.ceil(0.9 * (len(values) - 1)))])
    # A big lead says little on its own: beside it, whether the leader goes on to win.
    fig, (ax, right) = plt.subplots(1, 2, figsize=(15, 4.8))
    if times:
        ax.fill_between(times, lows, highs, color="#d06080", alpha=0.3, label="10th to 90th percentile")
        ax.plot(times, medians, color="#802040", linewidth=2, label="median")
        ax.legend()
    ax.set_xlabel("match time (s)")
    ax.set_ylabel("leader's lead over the runner-up (points)")
    ax.set_title(f"Score lead over the match, {len(matches)} matches")
    ax.set_ylim(bottom=0)
    ax.grid(alpha=0.3)
    leader_panel(right, metrics)
    fig.tight_layout()
    fig.savefig(os.path.join(out, "score_lead.png"), dpi=110)
    plt.close(fig)


# The per-match figures compared and swept: name, how to read it from a match.
MEANS = [
    ("winner's score", lambda m: m["winner"]["score"]),
    ("winner's margin", margin_of),
    ("knock-outs per match", lambda m: m["knockOuts"]),
    ("points moved per match", lambda m: m["pointsMoved"]),
    ("props left standing", lambda m: m["propsLeft"]),
    ("match seconds", lambda m: m["seconds"]),
    ("smashes per match", lambda m: len(m.get("smashes", []))),
    ("upgrades per match", lambda m: len(m.get("upgrades", []))),
]


def welch(a, b):
    """Difference of means b - a with its 95 % Welch interval and the test's p value."""
    from scipy import stats

    na, nb = len(a), len(b)
    ma, mb = sum(a) / na, sum(b) / nb
    va = sum((x - ma) ** 2 for x in a) / (na - 1) if na > 1 else 0.0
    vb = sum((x - mb) ** 2 for x in b) / (nb - 1) if nb > 1 else 0.0
    se2 = va / na + vb / nb
    d = mb - ma
    if se2 == 0:
        return d, d, d, (1.0 if d == 0 else 0.0), 0.0
    df = se2 ** 2 / ((va / na) ** 2 / max(1, na - 1) + (vb / nb) ** 2 / max(1, nb - 1))
    half = stats.t.ppf(0.975, df) * math.sqrt(se2)
    p = stats.ttest_ind(b, a, equal_var=False).pvalue
    return d, d - half, d + half, float(p), df


def newcombe(ka, na, kb, nb):
    """Difference of shares kb/nb - ka/na with its 95 % Newcombe (hybrid Wilson score) interval."""
    from scipy import stats

    pa, pb = ka / na, kb / nb
    la, ua = stats.binomtest(ka, na).proportion_ci(0.95, method="wilson")
    lb, ub = stats.binomtest(kb, nb).proportion_ci(0.95, method="wilson")
    d = pb - pa
    return d, d - math.sqrt((pb - lb) ** 2 + (ua - pa) ** 2), d + math.sqrt((ub - pb) ** 2 + (pa - la) ** 2)


def two_share_p(ka, na, kb, nb):
    from scipy import stats

    pooled = (ka + kb) / (na + nb)
    se = math.sqrt(pooled * (1 - pooled) * (1 / na + 1 / nb))
    if se == 0:
        return 1.0
    return float(2 * stats.norm.sf(abs(kb / nb - ka / na) / se))


def holm(ps):
    """Holm's step-down adjustment: each p value as it stands against every slot tested."""
    order = sorted(range(len(ps)), key=lambda i: ps[i])
    adjusted, running = [0.0] * len(ps), 0.0
    for rank, i in enumerate(order):
        running = max(running, min(1.0, (len(ps) - rank) * ps[i]))
        adjusted[i] = running
    return adjusted


def matches_needed(p1, d, alpha, power=0.8):
    """Matches per tuning for a two-sided test of alpha to find a share moving from p1 by d."""
    from scipy import stats

    p2 = min(1.0, p1 + d)
    pbar = (p1 + p2) / 2
    za, zb = stats.norm.ppf(1 - alpha / 2), stats.norm.ppf(power)
    n = (za * math.sqrt(2 * pbar * (1 - pbar)) + zb * math.sqrt(p1 * (1 - p1) + p2 * (1 - p2))) ** 2 / (p2 - p1) ** 2
    return int(math.ceil(n))


def smallest_change(n, fair, alpha, power=0.8):
    """The smallest change of a share from `fair` that n matches per arm find with this power."""
    lo, hi = 1e-6, 1 - fair
    if matches_needed(fair, hi, alpha, power) > n:
        return None
    for _ in range(60):
        mid = (lo + hi) / 2
        if matches_needed(fair, mid, alpha, power) <= n:
            hi = mid
        else:
            lo = mid
    return hi


def riders_of(matches):
    """Riders per match, as the study played them."""
    return max((sum(1 for r in m["riders"] if r is not None) for m in matches), default=0)


def pair_rows(a, b, slots):
    na, nb = len(a), len(b)
    wins_a = [sum(1 for m in a if m["winner"]["slot"] == s) for s in slots]
    wins_b = [sum(1 for m in b if m["winner"]["slot"] == s) for s in slots]
    shares = []
    for s, ka, kb in zip(slots, wins_a, wins_b):
        d, lo, hi = newcombe(ka, na, kb, nb)
        shares.append({"metric": f"slot {s} win share", "slot": s, "a": ka / na, "b": kb / nb, "difference": d, "low": lo,
                       "high": hi, "p": two_share_p(ka, na, kb, nb)})
    for row, adjusted in zip(shares, holm([r["p"] for r in shares])):
        row["pHolm"] = adjusted
    means = []
    for name, read in MEANS:
        va, vb = [float(read(m)) for m in a], [float(read(m)) for m in b]
        d, lo, hi, p, _df = welch(va, vb)
        means.append({"metric": name, "a": sum(va) / na, "b": sum(vb) / nb, "difference": d, "low": lo, "high": hi, "p": p})
    return wins_a, wins_b, shares, means


def homogeneity(table):
    """Chi-square test that the winner's slot is spread alike in every arm (rows: arms)."""
    from scipy import stats

    used = [j for j in range(len(table[0])) if sum(row[j] for row in table) > 0]
    test = "chi-square test of homogeneity of the winner's slot"
    if len(used) < 2:
        return {"test": test, "statistic": 0.0, "df": 0, "p": 1.0}
    chi2, p, df, _ = stats.chi2_contingency([[row[j] for j in used] for row in table], correction=False)
    return {"test": test, "statistic": float(chi2), "df": int(df), "p": float(p)}


def forest(out, arms, pairs_vs_first):
    """compare.png: each arm against the first, slot shares and means, with 95 % intervals."""
    if not pairs_vs_first:
        return
    first = pairs_vs_first[0]
    labels = [r["metric"] for r in first["shares"]] + [r["metric"] for r in first["means"]]
    fig, (left, right) = plt.subplots(1, 2, figsize=(14, 0.42 * len(first["shares"]) + 3.2),
                                      gridspec_kw={"width_ratios": [1, 1]})
    colours = ["#1c3d66", "#b06000", "#206020", "#802040", "#5a3d99", "#666666"]
    k = len(pairs_vs_first)
    for idx, pair in enumerate(pairs_vs_first):
        offset = (idx - (k - 1) / 2) * 0.18
        colour = colours[idx % len(colours)]
        ys = [i + offset for i in range(len(pair["shares"]))]
        left.errorbar([100 * r["difference"] for r in pair["shares"]], ys,
                      xerr=[[100 * (r["difference"] - r["low"]) for r in pair["shares"]],
                            [100 * (r["high"] - r["difference"]) for r in pair["shares"]]],
                      fmt="o", color=colour, capsize=3, label=f"{pair['b']} - {pair['a']}")
        # Means differ in units: each as a share of the first arm's mean.
        rel = []
        for r in pair["means"]:
            base = abs(r["a"]) if r["a"] else 1.0
            rel.append((100 * r["difference"] / base, 100 * (r["difference"] - r["low"]) / base, 100 * (r["high"] - r["difference"]) / base))
        ys = [i + offset for i in range(len(rel))]
        right.errorbar([x[0] for x in rel], ys, xerr=[[x[1] for x in rel], [x[2] for x in rel]], fmt="o", color=colour, capsize=3,
                       label=f"{pair['b']} - {pair['a']}")
    for ax, names, title, unit in ((left, [r["metric"] for r in first["shares"]], "Win share by slot", "points of win share"),
                                   (right, [r["metric"] for r in first["means"]], "Means per match", "% of the first arm's mean")):
        ax.axvline(0, color="#cc2222", linestyle="dashed", linewidth=1.2)
        ax.set_yticks(range(len(names)))
        ax.set_yticklabels(names)
        ax.invert_yaxis()
        ax.set_xlabel(f"difference from {arms[0]['name']} ({unit}), 95 % intervals")
        ax.set_title(title)
        ax.grid(axis="x", alpha=0.3)
    left.legend(fontsize=8, loc="lower right")
    fig.suptitle("Compared with " + arms[0]["name"] + ": " + ", ".join(a["name"] for a in arms[1:]))
    fig.tight_layout()
    fig.savefig(os.path.join(out, "compare.png"), dpi=110)
    plt.close(fig)
    return labels


def compare(folders, out, detect=0.05, plots=True):
    arms = []
    for i, folder in enumerate(folders):
        matches = load(os.path.join(folder, "matches.jsonl"))
        if not matches:
            print(f"balance_plots: the study {folder} has no matches", file=sys.stderr)
            return 1
        arms.append({"name": chr(ord("A") + i) if i < 26 else f"arm{i + 1}", "folder": folder, "matches": matches})
    riders = max(riders_of(a["matches"]) for a in arms)
    slots = sorted({r["slot"] for a in arms for m in a["matches"] for r in m["riders"] if r is not None})
    table = [[sum(1 for m in a["matches"] if m["winner"]["slot"] == s) for s in slots] for a in arms]
    overall = homogeneity(table)
    a, b = arms[0]["matches"], arms[1]["matches"]
    na, nb = len(a), len(b)
    _wa, _wb, shares, means = pair_rows(a, b, slots)
    pairs = []
    for i in range(len(arms)):
        for j in range(i + 1, len(arms)):
            test = homogeneity([table[i], table[j]])
            pairs.append({"a": arms[i]["name"], "b": arms[j]["name"], "statistic": test["statistic"], "df": test["df"], "p": test["p"]})
    for row, adjusted in zip(pairs, holm([r["p"] for r in pairs])):
        row["pHolm"] = adjusted
    vs_first = []
    for arm in arms[1:]:
        _x, _y, s_rows, m_rows = pair_rows(a, arm["matches"], slots)
        vs_first.append({"a": arms[0]["name"], "b": arm["name"], "shares": s_rows, "means": m_rows})
    fair = 1 / max(1, riders)
    smallest = min(len(arm["matches"]) for arm in arms)
    needed = {"difference": detect, "share": fair, "power": 0.8, "riders": riders,
              "oneSlot": matches_needed(fair, detect, 0.05),
              "everySlot": matches_needed(fair, detect, 0.05 / max(1, len(slots))),
              "matchesPerArm": smallest,
              "detectableOneSlot": smallest_change(smallest, fair, 0.05),
              "detectableEverySlot": smallest_change(smallest, fair, 0.05 / max(1, len(slots)))}

    lines = [f"Compared: " + "; ".join(f"{arm['name']} {arm['folder']} ({len(arm['matches'])} matches)" for arm in arms) +
             f"; {riders} riders a match",
             f"A/B: {arms[0]['folder']} ({na} matches) against {arms[1]['folder']} ({nb} matches); B - A with 95 % intervals",
             "Win share by roster slot (Newcombe interval; p by two-share z test, Holm-adjusted across slots)",
             "  slot       A        B     B - A   95 % interval          p   Holm p"]
    for r in shares:
        lines.append(f"  {r['slot']:4d}  {100 * r['a']:5.1f} %  {100 * r['b']:5.1f} %  {100 * r['difference']:+6.1f}   "
                     f"{100 * r['low']:+6.1f} to {100 * r['high']:+6.1f}   {r['p']:7.4f}  {r['pHolm']:7.4f}")
    lines.append(f"Overall: {overall['test']}: chi-square {overall['statistic']:.2f} on {overall['df']} df, p = {overall['p']:.4f}"
                 + (f" (all {len(arms)} studies)" if len(arms) > 2 else ""))
    lines.append("Means per match (Welch interval)")
    lines.append("  metric                          A          B      B - A   95 % interval            p")
    for r in means:
        lines.append(f"  {r['metric']:<26} {r['a']:9.2f}  {r['b']:9.2f}  {r['difference']:+8.2f}   "
                     f"{r['low']:+8.2f} to {r['high']:+8.2f}   {r['p']:7.4f}")
    if len(arms) > 2:
        lines.append("Pairs: the winner's slot alike in both (chi-square), Holm-adjusted across the pairs")
        for r in pairs:
            lines.append(f"  {r['a']} and {r['b']}: chi-square {r['statistic']:.2f} on {r['df']} df, p = {r['p']:.4f}, Holm p = {r['pHolm']:.4f}")
    lines.append(f"To detect a win-share change of {100 * detect:.1f} points from a fair {100 * fair:.1f} % with 80 % power: "
                 f"{needed['oneSlot']} matches per tuning for one slot named beforehand (5 % test), "
                 f"{needed['everySlot']} for any of the {len(slots)} slots (5 % split over them)")

    def points(d):
        return "no change of any size" if d is None else f"a change of {100 * d:.1f} points"
    lines.append(f"Power: with {smallest} matches per study, 80 % power finds {points(needed['detectableOneSlot'])} in one slot named "
                 f"beforehand, {points(needed['detectableEverySlot'])} in any slot; a smaller difference may be real but unseen, "
                 f"and a p just under 0.05 at this size is weak evidence")
    text = "\n".join(lines) + "\n"
    print(text, end="")
    with open(os.path.join(out, "compare.txt"), "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(out, "compare.json"), "w", encoding="utf-8") as f:
        json.dump({"a": {"folder": arms[0]["folder"], "matches": na}, "b": {"folder": arms[1]["folder"], "matches": nb},
                   "arms": [{"name": arm["name"], "folder": arm["folder"], "matches": len(arm["matches"])} for arm in arms],
                   "riders": riders, "shares": shares, "overall": overall, "means": means, "pairs": pairs,
                   "vsFirst": vs_first, "matchesNeeded": needed}, f, indent=2)
        f.write("\n")
    if plots:
        forest(out, arms, vs_first)
    return 0


def design_rows(metrics):
    """The design figures a sweep plots beside the means: name, value, low, high."""
    rows = []
    at60 = [r for r in metrics.get("leaderWins", []) if r["time"] == 60]
    if at60:
        rows.append(("leader at 60 s wins", at60[0]["share"], at60[0]["low"], at60[0]["high"]))
    c = metrics["comebacks"]
    rows.append((f"comebacks from {c['points']} behind", c["share"], c["low"], c["high"]))
    for s in metrics.get("slotWins", []):
        rows.append((f"slot {s['slot']} win share", s["share"], s["low"], s["high"]))
    rows.append(("lead changes per match", metrics["leadChangesPerMatch"], None, None))
    rows.append(("points per knock-out", metrics["knockOuts"]["meanPoints"], None, None))
    rows.append(("knock-outs per minute", metrics["knockOuts"]["perMinute"], None, None))
    rows.append(("smashes per minute", metrics["smashesPerMinute"], None, None))
    return rows


# Knock-outs and upgrades are one line (every knock-out gives its striker an upgrade): the sweep
# shows the means that differ.
SWEPT_MEANS = [m for m in MEANS if m[0] != "upgrades per match"]


def sweep(out, key, pairs, plots=True):
    from scipy import stats

    rows, design = [], []
    for value, folder in pairs:
        matches = load(os.path.join(folder, "matches.jsonl"))
        n = len(matches)
        for name, read in SWEPT_MEANS:
            values = [float(read(m)) for m in matches]
            mean = sum(values) / n
            sd = math.sqrt(sum((v - mean) ** 2 for v in values) / (n - 1)) if n > 1 else 0.0
            half = stats.t.ppf(0.975, n - 1) * sd / math.sqrt(n) if n > 1 else 0.0
            rows.append((float(value), name, mean, mean - half, mean + half, n))
        metrics = load_metrics(folder)
        if metrics:
            for name, v, lo, hi in design_rows(metrics):
                design.append((float(value), name, v, v if lo is None else lo, v if hi is None else hi, n))
    with open(os.path.join(out, "sweep.csv"), "w", encoding="utf-8") as f:
        f.write(f"{key},metric,mean,low,high,matches\n")
        for v, name, mean, lo, hi, n in rows + design:
            f.write(f"{v:g},{name},{mean:.4f},{lo:.4f},{hi:.4f},{n}\n")
    if not plots:
        return 0
    shares = [r for r in design if r[1].endswith("win share")]
    others = [name for name in dict.fromkeys(r[1] for r in design) if not name.endswith("win share")]
    names = [m[0] for m in SWEPT_MEANS] + others
    panels = len(names) + (1 if shares else 0)
    cols = 4
    fig, axes = plt.subplots((panels + cols - 1) // cols, cols, figsize=(17, 3.6 * ((panels + cols - 1) // cols)), squeeze=False)
    flat = list(axes.flat)
    for ax, name in zip(flat, names):
        mine = sorted((r for r in rows + design if r[1] == name), key=lambda r: r[0])
        xs = [r[0] for r in mine]
        ax.fill_between(xs, [r[3] for r in mine], [r[4] for r in mine], color="#3f7fd0", alpha=0.25, label="95 % interval")
        ax.plot(xs, [r[2] for r in mine], color="#1c3d66", marker="o", label="mean")
        ax.set_title(name)
        ax.set_xlabel(key)
        ax.grid(alpha=0.3)
    if shares:
        ax = flat[len(names)]
        for slot_name in dict.fromkeys(r[1] for r in shares):
            mine = sorted((r for r in shares if r[1] == slot_name), key=lambda r: r[0])
            ax.errorbar([r[0] for r in mine], [100 * r[2] for r in mine],
                        yerr=[[max(0.0, 100 * (r[2] - r[3])) for r in mine], [max(0.0, 100 * (r[4] - r[2])) for r in mine]],
                        marker="o", capsize=3,
                        label=slot_name.replace(" win share", ""))
        ax.set_title("win share by slot (%)")
        ax.set_xlabel(key)
        ax.grid(alpha=0.3)
        ax.legend(fontsize=7, ncol=2)
    for ax in flat[panels:]:
        ax.set_visible(False)
    flat[0].legend(fontsize=9)
    fig.suptitle(f"Sweep of {key}: {len(pairs)} values, {rows[0][5] if rows else 0} matches each")
    fig.tight_layout()
    fig.savefig(os.path.join(out, "sweep.png"), dpi=110)
    plt.close(fig)
    return 0


# What a search can aim at: name, how to read it from a study folder's metrics.json and rows.
def _leader_at(metrics, time):
    rows = [r for r in metrics.get("leaderWins", []) if r["time"] == time]
    return rows[0]["share"] if rows else 0.0


SEARCH_METRICS = {
    "leaderAt60": ("share of matches the leader at 60 s wins", lambda m, rows: _leader_at(m, 60)),
    "playerSlotShare": ("the player's slot's win share", lambda m, rows: m["playerSlot"]["share"]),
    "comebackShare": ("share of matches won after trailing by 50", lambda m, rows: m["comebacks"]["share"]),
    "leadChanges": ("lead changes per match", lambda m, rows: m["leadChangesPerMatch"]),
    "knockOutPoints": ("points a knock-out moves", lambda m, rows: m["knockOuts"]["meanPoints"]),
    "emptyKnockOutShare": ("share of knock-outs taking nothing", lambda m, rows: m["knockOuts"]["emptyShare"]),
    "knockOutsPerMinute": ("knock-outs per minute", lambda m, rows: m["knockOuts"]["perMinute"]),
    "smashesPerMinute": ("smashes per minute", lambda m, rows: m["smashesPerMinute"]),
    "winnerScore": ("the winner's mean score", lambda m, rows: sum(r["winner"]["score"] for r in rows) / max(1, len(rows))),
    "winnerMargin": ("the winner's mean margin", lambda m, rows: sum(margin_of(r) for r in rows) / max(1, len(rows))),
    "propsLeft": ("props left standing", lambda m, rows: sum(r["propsLeft"] for r in rows) / max(1, len(rows))),
}


def write_atomic(path, text):
    temp = f"{path}.tmp-{os.getpid()}"
    with open(temp, "w", encoding="utf-8") as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temp, path)


def search(program, out, base, matches, seed, jobs, metric, target, tolerance, trials, knobs):
    """Optuna over the knobs (name, low, high, whole), each trial a seeded study of the same
    seeds; stops at the first trial within the tolerance of the target or at the budget. The
    trials live in OUT/search.db, so the same command goes on where a stopped one ended."""
    import subprocess

    import optuna

    if metric not in SEARCH_METRICS:
        print(f"tiltyard simulate: --target knows no metric '{metric}' (known: {', '.join(sorted(SEARCH_METRICS))})", file=sys.stderr)
        return 2
    optuna.logging.set_verbosity(optuna.logging.WARNING)
    label, read = SEARCH_METRICS[metric]
    storage = "sqlite:///" + os.path.abspath(os.path.join(out, "search.db"))
    study = optuna.create_study(study_name="search", storage=storage, load_if_exists=True, direction="minimize",
                                sampler=optuna.samplers.TPESampler(seed=int(seed) % (2 ** 32)))
    done = [t for t in study.trials if t.state == optuna.trial.TrialState.COMPLETE]
    if done:
        print(f"Search: {len(done)} trials kept from {os.path.join(out, 'search.db')}")

    def reached(trials_done):
        return [t for t in trials_done if t.value is not None and t.value <= tolerance]

    def objective(trial):
        tuning = dict(base)
        for name, low, high, whole in knobs:
            tuning[name] = trial.suggest_int(name, int(low), int(high)) if whole else trial.suggest_float(name, low, high)
        folder = os.path.join(out, f"trial-{trial.number}")
        os.makedirs(folder, exist_ok=True)
        tuning_file = os.path.join(folder, "tuning.json")
        write_atomic(tuning_file, json.dumps(tuning, sort_keys=True) + "\n")
        with open(os.path.join(folder, "simulate.log"), "w", encoding="utf-8") as log:
            code = subprocess.call([program, "simulate", "--matches", str(matches), "--seed", str(seed), "--jobs", str(jobs),
                                    "--tuning", tuning_file, "--no-plots", "--out", folder], stdout=log, stderr=subprocess.STDOUT)
        if code != 0:
            raise RuntimeError(f"the study of trial {trial.number} exited {code} (see {folder}/simulate.log)")
        metrics = load_metrics(folder)
        value = float(read(metrics, load(os.path.join(folder, "matches.jsonl"))))
        trial.set_user_attr("value", value)
        trial.set_user_attr("folder", folder)
        shown = ", ".join(f"{k}={tuning[k]:g}" for k, *_ in knobs)
        print(f"Trial {trial.number}: {shown}: {metric} = {value:.4f} (target {target:g})", flush=True)
        return abs(value - target)

    def stop_when_reached(study_, trial):
        if trial.value is not None and trial.value <= tolerance:
            study_.stop()

    left = 0 if reached(done) else trials - len(done)
    if left > 0:
        study.optimize(objective, n_trials=left, callbacks=[stop_when_reached], catch=(RuntimeError,))
    done = [t for t in study.trials if t.state == optuna.trial.TrialState.COMPLETE]
    if not done:
        print("tiltyard simulate: no trial of the search ended", file=sys.stderr)
        return 1
    best = min(done, key=lambda t: t.value)
    tuning = dict(base)
    tuning.update(best.params)
    write_atomic(os.path.join(out, "best.json"), json.dumps(tuning, sort_keys=True, indent=2) + "\n")
    hit = best.value <= tolerance
    summary = {"metric": metric, "label": label, "target": target, "tolerance": tolerance, "trialBudget": trials,
               "trialsRun": len(done), "reached": hit, "best": {"trial": best.number, "params": best.params,
                                                                 "value": best.user_attrs.get("value"),
                                                                 "study": best.user_attrs.get("folder")},
               "trials": [{"trial": t.number, "params": t.params, "value": t.user_attrs.get("value")} for t in done]}
    write_atomic(os.path.join(out, "search.json"), json.dumps(summary, indent=2) + "\n")
    shown = ", ".join(f"{k}={v:g}" for k, v in best.params.items())
    print(f"Best: {shown} gives {label} ({metric}) {best.user_attrs.get('value'):.4f}, target {target:g} +- {tolerance:g}: "
          + ("reached" if hit else "not reached") + f" in {len(done)} of {trials} trials")
    print(f"Tuning in {os.path.join(out, 'best.json')}; its study in {best.user_attrs.get('folder')}")
    return 0 if hit else 1


def rate(out, names, files, pairs):
    """Bradley-Terry ratings of bot variants from a round-robin: each pair played half its seeds
    with the first on the odd slots and half swapped; a match counts for the variant its winner
    rode (a win by slot 0, which rides neither, counts for none). Half a win each way is added
    to every pair, so a variant that never wins keeps a finite rating. Ratings on a 400-point
    logistic scale around 1500, intervals from the fit's information."""
    import numpy as np
    from scipy import optimize

    k = len(names)
    wins = np.zeros((k, k))
    played = {}
    for i, j, odd_i, odd_j in pairs:
        counted = 0
        for folder, odd in ((odd_i, i), (odd_j, j)):
            even = j if odd == i else i
            for m in load(os.path.join(folder, "matches.jsonl")):
                slot = m["winner"]["slot"]
                if slot == 0:
                    continue
                winner, loser = (odd, even) if slot % 2 == 1 else (even, odd)
                wins[winner][loser] += 1
                counted += 1
        played[(i, j)] = counted
    prior = 0.5

    def nll(free):
        b = np.concatenate([[0.0], free])
        total = 0.0
        for i, j in played:
            d = b[i] - b[j]
            total += (wins[i][j] + prior) * np.logaddexp(0.0, -d) + (wins[j][i] + prior) * np.logaddexp(0.0, d)
        return total

    fit = optimize.minimize(nll, np.zeros(k - 1), method="BFGS")
    b = np.concatenate([[0.0], fit.x])
    info = np.zeros((k, k))
    for (i, j), _n in played.items():
        n = wins[i][j] + wins[j][i] + 2 * prior
        p = 1 / (1 + math.exp(-(b[i] - b[j])))
        v = n * p * (1 - p)
        info[i][i] += v
        info[j][j] += v
        info[i][j] -= v
        info[j][i] -= v
    cov = np.zeros((k, k))
    cov[1:, 1:] = np.linalg.inv(info[1:, 1:])
    scale = 400 / math.log(10)
    rows = []
    for i in range(k):
        # Each rating is its strength less the mean of all: its variance through that contrast.
        contrast = -np.ones(k) / k
        contrast[i] += 1
        se = math.sqrt(max(0.0, float(contrast @ cov @ contrast)))
        rating = 1500 + scale * (b[i] - b.mean())
        rows.append({"variant": names[i], "tuning": files[i], "rating": rating, "low": rating - Z95 * scale * se,
                     "high": rating + Z95 * scale * se, "wins": int(wins[i].sum()), "losses": int(wins[:, i].sum())})
    lines = [f"Ratings of {k} bot variants (Bradley-Terry; 1500 is the average, 400 points are 10 to 1 odds;",
             "95 % intervals from the fit's information)",
             "  variant  rating   95 % interval     wins  losses  tuning"]
    for r in sorted(rows, key=lambda r: -r["rating"]):
        lines.append(f"  {r['variant']:<7} {r['rating']:7.0f}   {r['low']:6.0f} to {r['high']:6.0f}  {r['wins']:6d}  {r['losses']:6d}  {r['tuning']}")
    lines.append("Head to head (matches won by a variant's rider; slot 0 rides neither)")
    for (i, j), n in sorted(played.items()):
        lines.append(f"  {names[i]} against {names[j]}: {int(wins[i][j])} to {int(wins[j][i])} of {n} decided matches")
    text = "\n".join(lines) + "\n"
    print(text, end="")
    write_atomic(os.path.join(out, "rate.txt"), text)
    write_atomic(os.path.join(out, "rate.json"), json.dumps({"ratings": rows, "pairs": [
        {"a": names[i], "b": names[j], "aWins": int(wins[i][j]), "bWins": int(wins[j][i]), "decided": n}
        for (i, j), n in sorted(played.items())]}, indent=2) + "\n")
    return 0


def check(purpose, modules):
    """Exit 0 when every module imports, else 3 after one line naming the Debian packages missing."""
    import importlib

    missing = []
    for name in modules:
        try:
            importlib.import_module(name)
        except ImportError:
            missing.append(name)
    if missing:
        packages = " ".join("python3-" + m for m in missing)
        print(f"tiltyard simulate: {purpose} needs {packages} (not installed; scripts/install-deps.sh installs it)", file=sys.stderr)
        return 3
    return 0


def main():
    args = sys.argv[1:]
    if args and args[0] == "check":
        return check(args[1], args[2:])
    if len(args) >= 3 and args[0] == "rate":
        # rate OUT K NAME FILE ... then I J ODD_I_DIR ODD_J_DIR ...
        out, k = args[1], int(args[2])
        names, files = args[3:3 + 2 * k:2], args[4:4 + 2 * k:2]
        rest = args[3 + 2 * k:]
        pairs = [(int(rest[n]), int(rest[n + 1]), rest[n + 2], rest[n + 3]) for n in range(0, len(rest), 4)]
        return rate(out, names, files, pairs)
    if len(args) >= 15 and args[0] == "search" and (len(args) - 11) % 4 == 0:
        # search PROGRAM OUT BASE MATCHES SEED JOBS METRIC TARGET TOLERANCE TRIALS [KEY LO HI WHOLE]...
        program, out, base, matches, seed, jobs, metric, target, tolerance, trials = args[1:11]
        knobs = [(args[i], float(args[i + 1]), float(args[i + 2]), args[i + 3] == "1") for i in range(11, len(args), 4)]
        with open(base, encoding="utf-8") as f:
            base_tuning = json.load(f) or {}
        return search(program, out, base_tuning, int(matches), int(seed), int(jobs), metric, float(target), float(tolerance),
                      int(trials), knobs)
    if plt is None and not (args and args[0] in ("compare", "sweep") and len(args) > 3 and args[3] != "1"):
        print("balance_plots: python3-matplotlib is not installed", file=sys.stderr)
        return 1
    if len(args) >= 6 and args[0] == "compare":
        # compare OUT DETECT PLOTS DIR1 DIR2 ...
        return compare(args[4:], args[1], float(args[2]), args[3] == "1")
    if len(args) >= 6 and args[0] == "sweep" and len(args) % 2 == 0:
        # sweep OUT KEY PLOTS V1 DIR1 V2 DIR2 ...
        return sweep(args[1], args[2], list(zip(args[4::2], args[5::2])), args[3] == "1")
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    out = args[0]
    matches = load(os.path.join(out, "matches.jsonl"))
    if not matches:
        print("balance_plots: no matches in " + os.path.join(out, "matches.jsonl"), file=sys.stderr)
        return 1
    win_share(matches, out)
    winner_scores(matches, out)
    knockouts_per_minute(matches, out)
    props_standing(matches, out)
    winner_margin(matches, out)
    knockout_map(matches, out)
    metrics = load_metrics(out)
    score_lead(matches, out, metrics)
    if metrics:
        leader_wins(metrics, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
