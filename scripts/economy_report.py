#!/usr/bin/env python3
"""The economy report: the bot plays a tuning for some game hours with
several seeds at once, and one self-contained HTML page shows the pacing.

Every number comes from the game itself: each run is
`iron-idle --headless --memory --bot --bot-trace FILE`, whose trace holds
samples of the state dump, the moments of every unlock and upgrade level,
and the muscle earned by source as the game added it. This script only
reads those traces, takes medians and spreads over the seeds and draws them
with matplotlib (as inline SVG, so the page needs no network).
docs/economy.md says how to read the charts.
"""

import argparse
import bisect
import concurrent.futures
import html
import io
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

STYLES = ("taps", "upgrades", "all")
STYLE_TEXT = {
    "taps": "taps only (lift, sell, buy items)",
    "upgrades": "taps and upgrades",
    "all": "everything (upgrades, offers, videos, time away)",
}
# The tracks the report charts (the game may have more: the trace names them all).
TRACKS = ("LiftSpeed", "Earn", "Afk")
TRACK_TEXT = {"LiftSpeed": "Lift speed", "Earn": "Earnings", "Afk": "Offline earnings"}
SOURCES = ("tap", "automatic", "offer", "offline")
SOURCE_TEXT = {"tap": "taps", "automatic": "automatic lifts", "offer": "offers", "offline": "offline"}
FORMAT_TEXT = {"BANNER": "banner", "INTER": "interstitial", "REWARDED": "rewarded video", "APPRESUME": "app-open"}
COLOURS = ("#1f77b4", "#d62728")
SAME_MINUTES = 0.5  # differences below this read as "at the same time"


class ReportError(Exception):
    """A fault the report names in one message and stops on."""


def positive_hours(text):
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a number of hours")
    if not math.isfinite(value) or value <= 0:
        raise argparse.ArgumentTypeError(f"{text!r} is not a positive number of hours")
    return value


def positive_int(text):
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number")
    if value < 1:
        raise argparse.ArgumentTypeError(f"{text!r} must be at least 1")
    return value


def parse_args(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(
        prog="economy-report",
        description="Let the bot play a tuning headless and write one HTML report of its pacing.")
    p.add_argument("--hours", type=positive_hours, required=True, help="game hours each run plays")
    p.add_argument("--out", required=True, help="the HTML file to write")
    p.add_argument("--seeds", type=positive_int, default=4, help="runs with seeds 1..N (default 4)")
    p.add_argument("--style", choices=STYLES, default="all",
                   help="taps: lift, sell, buy items; upgrades: also upgrade levels; "
                        "all: also offers, rewarded videos and time away (default)")
    p.add_argument("--assets", default=os.path.join(root, "assets"), help="the tuning: an assets folder")
    p.add_argument("--compare", help="a second assets folder, played the same way and drawn on the same charts")
    p.add_argument("--program", default=os.environ.get("IRON_IDLE_PROGRAM",
                                                       os.path.join(root, "build", "release", "iron-idle")),
                   help="the iron-idle program (scripts/economy-report builds and passes it)")
    p.add_argument("--jobs", type=positive_int, default=os.cpu_count() or 2, help="runs at once")
    p.add_argument("--traces", help="keep each run's trace and bot log in this folder")
    p.add_argument("--charts", help="also write each chart as an SVG file in this folder (for documents)")
    return p.parse_args(argv)


# ---- Running the bot --------------------------------------------------------

def game_message(stderr):
    """The game's own message, without its program prefix."""
    lines = [l.strip() for l in stderr.strip().splitlines() if l.strip()]
    text = " ".join(l[len("iron-idle: "):] if l.startswith("iron-idle: ") else l for l in lines)
    return text or "it stopped without a message"


def bot_command(args, assets, seed, minutes, trace):
    return [args.program, "--headless", "--memory", "--bot", "--minutes", repr(minutes), "--seed", str(seed),
            "--bot-style", args.style, "--assets", assets, "--bot-trace", trace]


def check_tuning(args, assets, workdir):
    """A tenth of a game second: a tuning the game cannot load stops here with its message."""
    trace = os.path.join(workdir, "check.jsonl")
    try:
        p = subprocess.run(bot_command(args, assets, 1, 0.001, trace), capture_output=True, text=True)
    except OSError as e:
        raise ReportError(f"{args.program}: the game cannot be started ({e.strerror})")
    if p.returncode != 0:
        raise ReportError(f"the tuning in {assets} cannot be played: {game_message(p.stderr)}")


def play(args, assets, seed, minutes, trace):
    p = subprocess.run(bot_command(args, assets, seed, minutes, trace), capture_output=True, text=True)
    if p.returncode != 0:
        raise ReportError(f"the bot's run on {assets} with seed {seed} ended with exit code {p.returncode}: "
                          f"{game_message(p.stderr or p.stdout[-400:])}")
    return p.stdout


def read_trace(path):
    run = {"samples": [], "items": {0: 0.0}, "levels": {t: {0: 0.0} for t in TRACKS}, "start": None, "end": None}
    with open(path, encoding="utf-8") as f:
        for line in f:
            d = json.loads(line)
            kind = d.get("type")
            if kind == "start":
                run["start"] = d
            elif kind == "sample":
                run["samples"].append(d)
            elif kind == "item":
                run["items"].setdefault(d["index"], d["time"])
            elif kind == "level":
                # A track the report does not chart is kept too.
                run["levels"].setdefault(d["track"], {0: 0.0}).setdefault(d["level"], d["time"])
            elif kind == "end":
                run["end"] = d
    if run["start"] is None or run["end"] is None or not run["samples"]:
        raise ReportError(f"{path}: the bot's trace is incomplete")
    return run


def play_tunings(args, tunings, workdir):
    minutes = args.hours * 60.0
    jobs = []
    for t in tunings:
        for seed in range(1, args.seeds + 1):
            trace = os.path.join(workdir, f"{t['label']}-seed{seed}.jsonl")
            jobs.append((t, seed, trace))
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [(t, seed, trace, pool.submit(play, args, t["assets"], seed, minutes, trace))
                   for t, seed, trace in jobs]
        for t, seed, trace, fut in futures:
            log = fut.result()
            run = read_trace(trace)
            run["seed"] = seed
            run["log"] = log
            t["runs"].append(run)
            if args.traces:
                os.makedirs(args.traces, exist_ok=True)
                base = os.path.join(args.traces, f"{t['label']}-seed{seed}")
                shutil.move(trace, base + ".jsonl")
                with open(base + ".log", "w", encoding="utf-8") as f:
                    f.write(log)


# ---- Summaries --------------------------------------------------------------

def spread(values):
    """Median, lowest and highest of the values that exist."""
    have = [v for v in values if v is not None]
    if not have:
        return None
    return {"median": statistics.median(have), "min": min(have), "max": max(have), "reached": len(have)}


def on_grid(samples, grid, key):
    """The sampled values at the grid's times: at each, the last sample at or before it."""
    times = [s["time"] for s in samples]
    out = []
    for t in grid:
        i = max(0, bisect.bisect_right(times, t + 1e-6) - 1)
        out.append(samples[i].get(key) or 0.0)
    return out


def summarise(t, hours):
    runs = t["runs"]
    start = runs[0]["start"]
    t["items"] = []
    for item in start["items"]:
        times = [r["items"].get(item["index"]) for r in runs]
        t["items"].append({"index": item["index"], "name": item["name"], "cost": item["cost"],
                           "muscleGain": item["muscleGain"], "seconds": times, "spread": spread(times)})
    t["levels"] = {}
    for track in TRACKS:
        rows = []
        for level, entry in enumerate(start["levels"].get(track, [])):
            times = [r["levels"][track].get(level) for r in runs]
            rows.append({"level": level, "value": entry["value"], "cost": entry["cost"], "seconds": times,
                         "spread": spread(times)})
        t["levels"][track] = rows
    step = 60.0 if hours > 0.5 else 10.0
    grid = [i * step for i in range(int(hours * 3600 / step + 1e-9) + 1)]
    t["series"] = {"time": grid}
    for key in ("money", "weight", "revenueUsd"):
        per_run = [on_grid(r["samples"], grid, key) for r in runs]
        t["series"][key] = {"median": [statistics.median(col) for col in zip(*per_run)],
                            "min": [min(col) for col in zip(*per_run)],
                            "max": [max(col) for col in zip(*per_run)]}
    earned = {s: sum(r["end"]["earned"][s] for r in runs) for s in SOURCES}
    total = sum(earned.values())
    t["earned"] = earned
    t["shares"] = {s: (earned[s] / total if total > 0 else 0.0) for s in SOURCES}
    run_hours = hours * len(runs)
    formats = sorted({f for r in runs for f in r["end"]["ads"]})
    t["adsPerHour"] = {f: sum(r["end"]["ads"].get(f, 0) for r in runs) / run_hours for f in formats}
    t["fullScreenAdsPerHour"] = sum(v for f, v in t["adsPerHour"].items() if f != "BANNER")
    t["revenueUsdPerHour"] = sum(r["end"]["revenueUsd"] for r in runs) / run_hours
    t["impressionValueUsdPerHour"] = sum(r["end"]["impressionValueUsd"] for r in runs) / run_hours
    t["revenueRecordsPerHour"] = sum(r["end"]["revenueRecords"] for r in runs) / run_hours
    t["final"] = [{"seed": r["seed"], "time": r["end"]["time"], "money": r["samples"][-1]["money"],
                   "weight": r["samples"][-1]["weight"], "maxItemIndex": r["samples"][-1]["maxItemIndex"],
                   "levels": r["samples"][-1]["levels"], "earned": r["end"]["earned"], "ads": r["end"]["ads"],
                   "revenueUsd": r["end"]["revenueUsd"]} for r in runs]


def minutes_text(m):
    if m >= 90:
        return f"{m / 60:.1f} h"
    return f"{m:.0f} min" if m >= 10 else f"{m:.1f} min"


def compare_times(what, a, b, seeds):
    """One line on when the compared tuning (b) reaches something against the base (a)."""
    full_a = a is not None and a["reached"] == seeds
    full_b = b is not None and b["reached"] == seeds
    if not full_a and not full_b:
        return None
    if full_a and not full_b:
        got = f"by {b['reached']} of {seeds} seeds" if b else "by no seed"
        return {"what": what, "minutes": None, "text": f"{what} reached {got} (every seed before)"}
    if full_b and not full_a:
        got = f"{a['reached']} of {seeds} seeds" if a else "no seed"
        return {"what": what, "minutes": None,
                "text": f"{what} reached by every seed, after {minutes_text(b['median'] / 60)} "
                        f"(before: {got})"}
    d = (b["median"] - a["median"]) / 60.0
    if abs(d) < SAME_MINUTES:
        text = f"{what} reached at the same time ({minutes_text(a['median'] / 60)})"
    else:
        text = f"{what} reached {minutes_text(abs(d))} {'earlier' if d < 0 else 'later'} " \
               f"({minutes_text(b['median'] / 60)} instead of {minutes_text(a['median'] / 60)})"
    return {"what": what, "minutes": d, "text": text}


def differences(a, b, seeds):
    out = []
    for ia, ib in zip(a["items"], b["items"]):
        if ia["index"] == 0:
            continue
        line = compare_times(f"item {ia['index']} ({ib['name']})", ia["spread"], ib["spread"], seeds)
        if line:
            line["kind"] = "item"
            line["index"] = ia["index"]
            out.append(line)
    for track in TRACKS:
        for la, lb in zip(a["levels"][track], b["levels"][track]):
            if la["level"] == 0:
                continue
            line = compare_times(f"{TRACK_TEXT[track]} level {la['level']}", la["spread"], lb["spread"], seeds)
            if line and (line["minutes"] is None or abs(line["minutes"]) >= SAME_MINUTES):
                line["kind"] = "level"
                line["track"] = track
                line["level"] = la["level"]
                out.append(line)
    for key, name in (("money", "money at the end (median)"), ("weight", "muscle weight at the end (median)")):
        va, vb = a["series"][key]["median"][-1], b["series"][key]["median"][-1]
        out.append({"kind": "final", "what": name, "text": f"{name}: {vb:,.1f} instead of {va:,.1f}"})
    for s in SOURCES:
        d = (b["shares"][s] - a["shares"][s]) * 100
        if abs(d) >= 0.5:
            out.append({"kind": "share", "what": s,
                        "text": f"share of earnings from {SOURCE_TEXT[s]}: {b['shares'][s] * 100:.1f} % "
                                f"instead of {a['shares'][s] * 100:.1f} %"})
    out.append({"kind": "ads", "what": "full-screen ads per hour",
                "text": f"full-screen ads per hour: {b['fullScreenAdsPerHour']:.1f} instead of "
                        f"{a['fullScreenAdsPerHour']:.1f}"})
    out.append({"kind": "revenue", "what": "revenue per hour",
                "text": f"revenue reported per hour: {b['revenueUsdPerHour']:.4f} USD instead of "
                        f"{a['revenueUsdPerHour']:.4f} USD"})
    return out


# ---- Charts -----------------------------------------------------------------

def matplotlib_pyplot():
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


def svg(fig):
    buf = io.StringIO()
    fig.savefig(buf, format="svg", bbox_inches="tight", metadata={"Date": None})
    fig.clf()
    text = buf.getvalue()
    return text[text.index("<svg"):]


def chart_series(plt, tunings, key, title, ylabel, log):
    fig, ax = plt.subplots(figsize=(7.5, 3.2))
    for t, colour in zip(tunings, COLOURS):
        s = t["series"]
        hours = [x / 3600 for x in s["time"]]
        floor = 1.0 if log else 0.0
        clip = (lambda v: max(v, floor)) if log else (lambda v: v)
        ax.fill_between(hours, [clip(v) for v in s[key]["min"]], [clip(v) for v in s[key]["max"]],
                        color=colour, alpha=0.18, linewidth=0)
        ax.plot(hours, [clip(v) for v in s[key]["median"]], color=colour, linewidth=1.4,
                label=f"{t['name']} (median; band: lowest to highest seed)")
    if log:
        ax.set_yscale("log")
    ax.set_xlabel("game hours")
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.legend(loc="upper left", fontsize=8)
    return svg(fig)


def chart_reached(plt, tunings, rows_of, title, xlabel, seeds):
    fig, ax = plt.subplots(figsize=(7.5, 3.2))
    offset = 0.12 if len(tunings) > 1 else 0.0
    for k, (t, colour) in enumerate(zip(tunings, COLOURS)):
        xs, med, lo, hi, partial = [], [], [], [], []
        for row in rows_of(t):
            sp = row["spread"]
            if not sp:
                continue
            x = row["index" if "index" in row else "level"] + (k - 0.5) * offset * 2 * (len(tunings) > 1)
            (xs if sp["reached"] == seeds else partial).append(x)
            if sp["reached"] == seeds:
                med.append(sp["median"] / 60)
                lo.append((sp["median"] - sp["min"]) / 60)
                hi.append((sp["max"] - sp["median"]) / 60)
        if xs:
            ax.errorbar(xs, med, yerr=[lo, hi], fmt="o", markersize=3.5, color=colour, capsize=2, linewidth=1,
                        label=f"{t['name']} (median; bar: lowest to highest seed)")
        for x in partial:
            ax.axvline(x, color=colour, alpha=0.25, linestyle=":", linewidth=1)
    ax.set_xlabel(xlabel)
    ax.set_ylabel("game minutes")
    ax.set_title(title)
    ax.legend(loc="upper left", fontsize=8)
    return svg(fig)


def chart_levels(plt, tunings, seeds):
    fig, axes = plt.subplots(1, 3, figsize=(10.5, 3.0), sharey=True)
    offset = 0.15 if len(tunings) > 1 else 0.0
    for ax, track in zip(axes, TRACKS):
        for k, (t, colour) in enumerate(zip(tunings, COLOURS)):
            xs, med, lo, hi = [], [], [], []
            for row in t["levels"][track]:
                sp = row["spread"]
                if sp and sp["reached"] == seeds:
                    xs.append(row["level"] + (k - 0.5) * 2 * offset * (len(tunings) > 1))
                    med.append(sp["median"] / 60)
                    lo.append((sp["median"] - sp["min"]) / 60)
                    hi.append((sp["max"] - sp["median"]) / 60)
            if xs:
                ax.errorbar(xs, med, yerr=[lo, hi], fmt="o", markersize=3, color=colour, capsize=1.5,
                            linewidth=0.8, label=t["name"])
        ax.set_title(TRACK_TEXT[track])
        ax.set_xlabel("level")
    axes[0].set_ylabel("game minutes")
    axes[0].legend(loc="upper left", fontsize=8)
    return svg(fig)


def chart_shares(plt, tunings):
    fig, ax = plt.subplots(figsize=(7.5, 0.9 + 0.5 * len(tunings)))
    colours = {"tap": "#4c72b0", "automatic": "#55a868", "offer": "#dd8452", "offline": "#8172b3"}
    names = [t["name"] for t in tunings]
    for k, t in enumerate(tunings):
        left = 0.0
        for s in SOURCES:
            share = t["shares"][s] * 100
            ax.barh(k, share, left=left, color=colours[s], label=SOURCE_TEXT[s] if k == 0 else None)
            if share >= 6:
                ax.text(left + share / 2, k, f"{share:.0f} %", ha="center", va="center", color="white", fontsize=8)
            left += share
    ax.set_yticks(range(len(tunings)), names)
    ax.invert_yaxis()
    ax.set_xlim(0, 100)
    ax.set_xlabel("% of the muscle earned (all seeds)")
    ax.set_title("Where the earnings come from")
    ax.legend(loc="center left", bbox_to_anchor=(1.01, 0.5), fontsize=8)
    ax.grid(False)
    return svg(fig)


def chart_ads(plt, tunings):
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
    return svg(fig)


# ---- The page ---------------------------------------------------------------

def cell(v):
    return f"<td>{html.escape(str(v))}</td>"


def reached_text(sp, seeds):
    if not sp:
        return "not reached"
    text = f"{minutes_text(sp['median'] / 60)} ({minutes_text(sp['min'] / 60)} – {minutes_text(sp['max'] / 60)})"
    return text if sp["reached"] == seeds else f"{text}, {sp['reached']} of {seeds} seeds"


def items_table(tunings, seeds):
    head = "".join(f"<th>{html.escape(t['name'])}: reached</th>" for t in tunings)
    rows = []
    for i, item in enumerate(tunings[0]["items"]):
        costs = " / ".join(f"{t['items'][i]['cost']:,.0f}" for t in tunings) if len(tunings) > 1 else \
            f"{item['cost']:,.0f}"
        rows.append("<tr>" + cell(item["index"]) + cell(item["name"]) + cell(costs) +
                    "".join(cell(reached_text(t["items"][i]["spread"], seeds)) for t in tunings) + "</tr>")
    return f"<table><tr><th>item</th><th>name</th><th>cost</th>{head}</tr>{''.join(rows)}</table>"


def totals_table(tunings, hours):
    rows = []
    def row(name, fn):
        rows.append("<tr>" + cell(name) + "".join(cell(fn(t)) for t in tunings) + "</tr>")
    for s in SOURCES:
        row(f"earnings from {SOURCE_TEXT[s]}", lambda t, s=s: f"{t['shares'][s] * 100:.1f} % "
                                                             f"({t['earned'][s] / len(t['runs']):,.0f} a run)")
    formats = sorted({f for t in tunings for f in t["adsPerHour"]})
    for f in formats:
        row(f"{FORMAT_TEXT.get(f, f)} impressions per hour", lambda t, f=f: f"{t['adsPerHour'].get(f, 0.0):.2f}")
    row("full-screen ads per hour", lambda t: f"{t['fullScreenAdsPerHour']:.2f}")
    row("revenue records per hour", lambda t: f"{t['revenueRecordsPerHour']:.2f}")
    row("revenue reported per hour (attribution)", lambda t: f"{t['revenueUsdPerHour']:.4f} USD")
    row("impression values per hour (analytics)", lambda t: f"{t['impressionValueUsdPerHour']:.4f} USD")
    row(f"revenue in {hours:g} h (median run)", lambda t: f"{t['series']['revenueUsd']['median'][-1]:.4f} USD")
    head = "".join(f"<th>{html.escape(t['name'])}</th>" for t in tunings)
    return f"<table><tr><th></th>{head}</tr>{''.join(rows)}</table>"


def finals_table(t):
    rows = []
    for f in t["final"]:
        lv = f["levels"]
        rows.append("<tr>" + cell(f["seed"]) + cell(f"{f['money']:,.1f}") + cell(f"{f['weight']:,.1f}") +
                    cell(f["maxItemIndex"]) + cell(f"{lv.get('LiftSpeed', 0)} / {lv.get('Earn', 0)} / "
                                                   f"{lv.get('Afk', 0)}") +
                    cell(f"{f['revenueUsd']:.4f}") + "</tr>")
    return ("<table><tr><th>seed</th><th>money</th><th>weight</th><th>highest item</th>"
            "<th>levels speed / earn / offline</th><th>revenue USD</th></tr>" + "".join(rows) + "</table>")


STYLE_SHEET = """
body { font-family: sans-serif; max-width: 1100px; margin: 1em auto; padding: 0 1em; color: #222; }
h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 1.6em; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; margin: 0.5em 0; font-size: 0.9em; }
td, th { border: 1px solid #ccc; padding: 2px 8px; text-align: left; }
th { background: #f2f2f2; } .note { color: #555; }
.chart svg { width: 100%; max-width: 1000px; height: auto; }
"""


def page(args, tunings, diffs, charts, data):
    seeds = args.seeds
    title = "Economy report"
    parts = [f"<!DOCTYPE html><html lang='en'><head><meta charset='utf-8'><title>{title}</title>"
             f"<style>{STYLE_SHEET}</style></head><body>"]
    parts.append(f"<h1>{title}</h1><p>The bot played {args.hours:g} game hours, "
                 f"{STYLE_TEXT[args.style]}, with seeds 1 to {seeds} on each tuning:</p><ul>")
    for t in tunings:
        parts.append(f"<li><b>{html.escape(t['name'])}</b>: {html.escape(t['assets'])}</li>")
    parts.append("</ul><p class='note'>Medians over the seeds; bands and bars run from the lowest to the "
                 "highest seed. docs/economy.md says how to read each chart.</p>")
    if diffs is not None:
        parts.append(f"<h2>Differences: {html.escape(tunings[1]['name'])} against "
                     f"{html.escape(tunings[0]['name'])}</h2><table><tr><th>difference</th></tr>")
        for d in diffs:
            parts.append("<tr>" + cell(d["text"]) + "</tr>")
        parts.append("</table>")
    parts.append("<h2>Money and muscle weight</h2>")
    parts.append(f"<div class='chart'>{charts['money']}</div><div class='chart'>{charts['weight']}</div>")
    parts.append("<h2>Items</h2>" + f"<div class='chart'>{charts['items']}</div>" + items_table(tunings, seeds))
    parts.append("<h2>Upgrade levels</h2>" + f"<div class='chart'>{charts['levels']}</div>")
    parts.append("<h2>Earnings, ads and revenue</h2>" + f"<div class='chart'>{charts['shares']}</div>" +
                 f"<div class='chart'>{charts['ads']}</div>" + totals_table(tunings, args.hours))
    for t in tunings:
        parts.append(f"<h2>Each seed at the end: {html.escape(t['name'])}</h2>" + finals_table(t))
    payload = json.dumps(data, separators=(",", ":")).replace("</", "<\\/")
    parts.append(f"<script type='application/json' id='economy-data'>{payload}</script></body></html>")
    return "".join(parts)


def report_data(args, tunings, diffs):
    def tuning(t):
        return {k: t[k] for k in ("label", "name", "assets", "items", "levels", "series", "earned", "shares",
                                  "adsPerHour", "fullScreenAdsPerHour", "revenueUsdPerHour",
                                  "impressionValueUsdPerHour", "revenueRecordsPerHour", "final")}
    return {"hours": args.hours, "seeds": args.seeds, "style": args.style,
            "tunings": [tuning(t) for t in tunings], "differences": diffs}


def write_atomically(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    if not os.path.isdir(folder):
        raise ReportError(f"{path}: its folder {folder} does not exist")
    tmp = f"{path}.tmp-{os.getpid()}"
    try:
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, path)
    except OSError as e:
        if os.path.exists(tmp):
            os.remove(tmp)
        raise ReportError(f"{path}: the report cannot be written ({e.strerror})")


def main(argv):
    args = parse_args(argv)
    out_folder = os.path.dirname(os.path.abspath(args.out))
    if not os.path.isdir(out_folder):
        raise ReportError(f"{args.out}: its folder {out_folder} does not exist")
    tunings = [{"label": "A", "assets": os.path.abspath(args.assets), "runs": []}]
    if args.compare:
        tunings.append({"label": "B", "assets": os.path.abspath(args.compare), "runs": []})
    for t in tunings:
        t["name"] = os.path.basename(os.path.normpath(t["assets"])) or t["assets"]
    if len(tunings) == 2 and tunings[0]["name"] == tunings[1]["name"]:
        tunings[0]["name"], tunings[1]["name"] = "base", "compared"
    plt = matplotlib_pyplot()
    with tempfile.TemporaryDirectory(prefix="economy-report-") as workdir:
        for t in tunings:
            check_tuning(args, t["assets"], workdir)
        play_tunings(args, tunings, workdir)
    if len(tunings) == 2:
        counts = [len(t["runs"][0]["start"]["items"]) for t in tunings]
        if counts[0] != counts[1]:
            print(f"economy-report: note: the tunings have {counts[0]} and {counts[1]} items; "
                  f"items are compared by index", file=sys.stderr)
    for t in tunings:
        summarise(t, args.hours)
    diffs = differences(tunings[0], tunings[1], args.seeds) if len(tunings) == 2 else None
    charts = {
        "money": chart_series(plt, tunings, "money", "Money over time", "money (log scale, 0 drawn at 1)", True),
        "weight": chart_series(plt, tunings, "weight", "Muscle weight over time",
                               "muscle weight (log scale, 0 drawn at 1)", True),
        "items": chart_reached(plt, tunings, lambda t: t["items"], "Time to each item", "item", args.seeds),
        "levels": chart_levels(plt, tunings, args.seeds),
        "shares": chart_shares(plt, tunings),
        "ads": chart_ads(plt, tunings),
    }
    write_atomically(args.out, page(args, tunings, diffs, charts, report_data(args, tunings, diffs)))
    if args.charts:
        os.makedirs(args.charts, exist_ok=True)
        for name, chart in charts.items():
            write_atomically(os.path.join(args.charts, f"{name}.svg"), chart)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except ReportError as e:
        print(f"economy-report: {e}", file=sys.stderr)
        sys.exit(1)
    except KeyboardInterrupt:
        sys.exit(130)
