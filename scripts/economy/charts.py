"""The report's charts, drawn by matplotlib as inline SVG."""

import io
import statistics

from .runs import ReportError, TRACKS
from .stats import SOURCES, PAID_BY, track_text

COLOURS = ("#1f77b4", "#d62728")
SOURCE_TEXT = {"tap": "taps", "automatic": "automatic lifts", "offer": "offers", "offline": "offline"}
PAID_TEXT = {"play": "play (taps and automatic lifts)", "video": "videos", "offline": "offline time"}
FORMAT_TEXT = {"BANNER": "banner", "INTER": "interstitial", "REWARDED": "rewarded video", "APPRESUME": "app-open"}


def pyplot():
    try:
        import matplotlib
    except ImportError:
        raise ReportError("matplotlib is not installed (Debian package python3-matplotlib; scripts/setup.sh "
                          "installs it)")
    matplotlib.use("Agg")
    matplotlib.rcParams.update({"svg.hashsalt": "iron-idle-economy", "svg.fonttype": "none",
                                "font.size": 9, "axes.grid": True, "grid.alpha": 0.3})
    import matplotlib.pyplot as plt
    return plt


def svg(plt, fig):
    buf = io.StringIO()
    fig.savefig(buf, format="svg", bbox_inches="tight", metadata={"Date": None})
    plt.close(fig)
    text = buf.getvalue()
    return text[text.index("<svg"):]


def _log_bands(plt, tunings, bands, ylabel, title):
    """One line and band per tuning on a log scale; `bands(t)` gives the
    lowest, middle and highest values at the grid's times, and the label."""
    fig, ax = plt.subplots(figsize=(7.5, 3.2))
    for t, colour in zip(tunings, COLOURS):
        hours = [x / 3600 for x in t["series"]["time"]]
        low, mid, high, label = bands(t)
        ax.fill_between(hours, [max(v, 1.0) for v in low], [max(v, 1.0) for v in high], color=colour, alpha=0.18,
                        linewidth=0)
        ax.plot(hours, [max(v, 1.0) for v in mid], color=colour, linewidth=1.4, label=f"{t['name']} ({label})")
    ax.set_yscale("log")
    ax.set_xlabel("game hours")
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.legend(loc="upper left", fontsize=8)
    return svg(plt, fig)


def money(plt, tunings):
    def bands(t):
        m = t["series"]["money"]
        return m["min"], m["median"], m["max"], "median; band: lowest to highest seed"
    return _log_bands(plt, tunings, bands, "money (log scale, 0 drawn at 1)", "Money over time")


def envelope(values, window):
    """The highest value of each stretch of `window` points ending at each point."""
    return [max(values[max(0, k - window + 1):k + 1]) for k in range(len(values))]


def weight(plt, tunings):
    """The muscle between sales is a saw-tooth: each seed's upper envelope
    (the highest weight over a stretch of about 1 % of the run) shows its
    growth; the band runs from the lowest to the highest seed's envelope."""
    def bands(t):
        peaks = t["series"]["weightPeak"]["seeds"]
        window = max(1, len(t["series"]["time"]) // 100)
        cols = list(zip(*(envelope(seed, window) for seed in peaks)))
        return ([min(c) for c in cols], [statistics.median(c) for c in cols], [max(c) for c in cols],
                "median of the seeds' envelopes; band: lowest to highest")
    return _log_bands(plt, tunings, bands, "muscle before selling (log scale)",
                      "Muscle weight: the highest in each stretch of the run")


def _reached(ax, rows, key, colour, shift, hours, label):
    """Full points: every seed reached it (median, bar lowest to highest);
    hollow points: some seeds (median of those, count beside it); crosses
    on the horizon line: no seed."""
    full = [[], [], [], []]
    short = False
    for row in rows:
        sp = row["spread"]
        x = row[key] + shift
        if sp["reached"] == sp["seeds"]:
            full[0].append(x)
            full[1].append(sp["median"] / 60)
            full[2].append((sp["median"] - sp["min"]) / 60)
            full[3].append((sp["max"] - sp["median"]) / 60)
        elif sp["reached"]:
            ax.errorbar([x], [sp["median"] / 60], yerr=[[(sp["median"] - sp["min"]) / 60],
                                                        [(sp["max"] - sp["median"]) / 60]],
                        fmt="o", mfc="white", markersize=3.5, color=colour, capsize=2, linewidth=0.8)
            ax.annotate(f"{sp['reached']}/{sp['seeds']}", (x, sp["median"] / 60), fontsize=6, color=colour,
                        xytext=(3, 3), textcoords="offset points")
        else:
            ax.plot([x], [hours * 60], marker="x", color=colour, markersize=4, linestyle="none")
        short = short or sp["reached"] < sp["seeds"]
    if full[0]:
        ax.errorbar(full[0], full[1], yerr=[full[2], full[3]], fmt="o", markersize=3.5, color=colour, capsize=2,
                    linewidth=1, label=label)
    if short:  # the run's end, where what some seeds never reached sits
        ax.axhline(hours * 60, color="#888", linewidth=0.6, linestyle="--")


def items(plt, tunings, hours):
    fig, ax = plt.subplots(figsize=(7.5, 3.4))
    for k, (t, colour) in enumerate(zip(tunings, COLOURS)):
        shift = (k - 0.5) * 0.24 if len(tunings) > 1 else 0.0
        _reached(ax, t["items"], "index", colour, shift, hours,
                 f"{t['name']} (median; bar: lowest to highest seed)")
    ax.set_xlabel("item (hollow: some seeds, with their count; x: no seed within the run, on its end line)")
    ax.set_ylabel("game minutes")
    ax.set_title("Time to each item")
    ax.legend(loc="upper left", fontsize=8)
    return svg(plt, fig)


def levels(plt, tunings, hours):
    fig, axes = plt.subplots(1, 3, figsize=(10.5, 3.2), sharey=True)
    for ax, track in zip(axes, TRACKS):
        for k, (t, colour) in enumerate(zip(tunings, COLOURS)):
            shift = (k - 0.5) * 0.3 if len(tunings) > 1 else 0.0
            _reached(ax, t["levels"][track], "level", colour, shift, hours, t["name"])
        ax.set_title(track_text(track))
        ax.set_xlabel("level")
    axes[0].set_ylabel("game minutes")
    axes[0].legend(loc="center left", fontsize=8)
    fig.suptitle("Time to each upgrade level (hollow: some seeds; x: no seed)", fontsize=9, y=1.04)
    return svg(plt, fig)


def gaps(plt, tunings):
    fig, ax = plt.subplots(figsize=(7.5, 3.0))
    for k, (t, colour) in enumerate(zip(tunings, COLOURS)):
        shift = (k - 0.5) * 0.24 if len(tunings) > 1 else 0.0
        xs, mid, lo, hi = [], [], [], []
        for row in t["items"]:
            g = row.get("gap")
            if g and g["reached"] == g["seeds"]:
                xs.append(row["index"] + shift)
                mid.append(g["p50"] / 60)
                lo.append((g["p50"] - g["p10"]) / 60)
                hi.append((g["p90"] - g["p50"]) / 60)
        if xs:
            ax.errorbar(xs, mid, yerr=[lo, hi], fmt="s", markersize=3.5, color=colour, capsize=2, linewidth=1,
                        label=f"{t['name']} (p50; bar: p10 to p90 over the seeds)")
    ax.set_yscale("log")
    ax.set_xlabel("item (minutes since the item before)")
    ax.set_ylabel("game minutes (log scale)")
    ax.set_title("Minutes between unlocks: a point far above its neighbours is a wall")
    ax.legend(loc="upper left", fontsize=8)
    return svg(plt, fig)


def _stacked(plt, tunings, parts, shares_of, texts, colours, title, xlabel):
    fig, ax = plt.subplots(figsize=(7.5, 0.9 + 0.5 * len(tunings)))
    for k, t in enumerate(tunings):
        left = 0.0
        for s in parts:
            share = shares_of(t)[s] * 100
            ax.barh(k, share, left=left, color=colours[s], label=texts[s] if k == 0 else None)
            if share >= 6:
                ax.text(left + share / 2, k, f"{share:.0f} %", ha="center", va="center", color="white", fontsize=8)
            left += share
    ax.set_yticks(range(len(tunings)), [t["name"] for t in tunings])
    ax.invert_yaxis()
    ax.set_xlim(0, 100)
    ax.set_xlabel(xlabel)
    ax.set_title(title)
    ax.legend(loc="center left", bbox_to_anchor=(1.01, 0.5), fontsize=8)
    ax.grid(False)
    return svg(plt, fig)


def shares(plt, tunings):
    colours = {"tap": "#4c72b0", "automatic": "#55a868", "offer": "#dd8452", "offline": "#8172b3"}
    return _stacked(plt, tunings, SOURCES, lambda t: t["shares"], SOURCE_TEXT, colours,
                    "Where the earnings come from", "% of the muscle earned (all seeds)")


def progress(plt, tunings):
    colours = {"play": "#4c72b0", "video": "#dd8452", "offline": "#8172b3"}
    return _stacked(plt, tunings, PAID_BY, lambda t: t["valueShares"], PAID_TEXT, colours,
                    "Where the progress comes from", "% of the cost of the items and levels unlocked (all seeds)")


def costs(plt, tunings):
    """Each item's cost and gain, each level's cost and value, on log axes."""
    fig, axes = plt.subplots(1, 3, figsize=(11.5, 3.1))
    marks = {"LiftSpeed": "o", "Earn": "s", "Afk": "^"}
    for t, colour, line in zip(tunings, COLOURS, ("-", "--")):
        rows = t["items"]
        axes[0].plot([r["index"] for r in rows][1:], [r["cost"] for r in rows][1:], "o" + line, color=colour,
                     markersize=3, label=f"{t['name']}: cost")
        axes[0].plot([r["index"] for r in rows], [r["muscleGain"] for r in rows], "s" + line, color=colour,
                     markersize=3, alpha=0.5, label=f"{t['name']}: gain a lift")
        for track in TRACKS:
            rows = t["levels"][track]
            axes[1].plot([r["level"] for r in rows][1:], [max(r["cost"], 1) for r in rows][1:],
                         marks[track] + line, color=colour, markersize=2.5, linewidth=0.8,
                         label=f"{t['name']}: {track_text(track)}")
            axes[2].plot([r["level"] for r in rows], [r["value"] for r in rows], marks[track] + line,
                         color=colour, markersize=2.5, linewidth=0.8, label=f"{t['name']}: {track_text(track)}")
    titles = ("Items: cost and gain", "Upgrade levels: cost", "Upgrade levels: value")
    for ax, title, xlabel in zip(axes, titles, ("item", "level", "level")):
        ax.set_yscale("log")
        ax.set_title(title)
        ax.set_xlabel(xlabel)
        ax.legend(fontsize=6.5, loc="upper left")
    axes[0].set_ylabel("log scale")
    fig.tight_layout()
    return svg(plt, fig)


def ads(plt, tunings):
    formats = sorted({f for t in tunings for f in t["adsPerHour"]})
    fig, axes = plt.subplots(1, 2, figsize=(10.5, 3.0))
    width = 0.8 / max(1, len(tunings))
    for k, (t, colour) in enumerate(zip(tunings, COLOURS)):
        xs = [i + (k - (len(tunings) - 1) / 2) * width for i in range(len(formats))]
        axes[0].bar(xs, [t["adsPerHour"].get(f, 0.0) for f in formats], width=width, color=colour, label=t["name"])
        s = t["series"]
        axes[1].plot([x / 3600 for x in s["time"]], s["revenueUsd"]["median"], color=colour, label=t["name"])
    axes[0].set_xticks(range(len(formats)), [FORMAT_TEXT.get(f, f) for f in formats])
    axes[0].set_ylabel("paid impressions per game hour")
    axes[0].set_title("Ads seen per hour")
    axes[0].legend(fontsize=8)
    axes[1].set_xlabel("game hours")
    axes[1].set_ylabel("USD (median over seeds)")
    axes[1].set_title("Revenue reported, since the start")
    axes[1].legend(fontsize=8, loc="upper left")
    return svg(plt, fig)


def sweep(plt, result, hours):
    """Minutes to each item and each track's levels against the swept factor."""
    fig, axes = plt.subplots(1, 2, figsize=(11, 3.6))
    xs = result["factors"]
    cmap = plt.get_cmap("viridis")
    n = len(result["items"])
    for i, row in enumerate(result["items"]):
        ys = [(p / 60 if p is not None else float("nan")) for p in row["p50"]]
        axes[0].plot(xs, ys, "o-", color=cmap(i / max(1, n - 1)), markersize=2.5, linewidth=0.9,
                     label=f"{row['index']}" if row["index"] % 3 == 0 or i == n - 1 else None)
    for track, colour in zip(TRACKS, ("#1f77b4", "#2ca02c", "#9467bd")):
        rows = result["levels"][track]
        last = len(rows)
        for j, row in enumerate(rows):
            ys = [(p / 60 if p is not None else float("nan")) for p in row["p50"]]
            axes[1].plot(xs, ys, "-", color=colour, linewidth=0.6, alpha=0.35 + 0.65 * j / max(1, last - 1),
                         label=track_text(track) if j == last - 1 else None)
    for ax in axes:
        ax.set_xscale("log" if min(xs) > 0 else "linear")
        ax.set_yscale("log")
        ax.set_xlabel(f"factor on {result['sweep']}")
        ax.axhline(hours * 60, color="#888", linewidth=0.6, linestyle="--")
    axes[0].set_ylabel("game minutes (p50 over the seeds, log scale)")
    axes[0].set_title("Time to each item (a line ends where the seeds stop reaching it)")
    axes[0].legend(title="item", fontsize=7, ncol=2, loc="lower right")
    axes[1].set_title("Time to each upgrade level (darker: higher level)")
    axes[1].legend(fontsize=7, loc="lower right")
    return svg(plt, fig)
