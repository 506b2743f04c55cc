#!/usr/bin/env python3
"""The economy report: the bot plays a tuning for some game hours with
several seeds at once, and one self-contained HTML page shows the pacing.

Every number comes from the game itself: each run is
`iron-idle --headless --memory --bot --bot-trace FILE`, whose trace holds
samples of the state dump, the moments of every unlock and upgrade level,
and the muscle earned by source as the game added it. This script reads
those traces as they are written, takes percentiles and envelopes over the
seeds and draws them with matplotlib (as inline SVG, so the page needs no
network). docs/economy.md says how to read the charts.
"""

import argparse
import math
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from economy import charts, export, page, runs, stats, tuning  # noqa: E402
from economy.runs import ReportError  # noqa: E402

STYLES = ("taps", "upgrades", "all")
MAX_HOURS = runs.GAME_MAX_MINUTES / 60.0


def hours_arg(text):
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a number of hours")
    if not math.isfinite(value) or value <= 0:
        raise argparse.ArgumentTypeError(f"{text!r} is not a positive number of hours")
    if value > MAX_HOURS:
        raise argparse.ArgumentTypeError(f"{text!r} is more than the game plays in one run "
                                         f"(at most {MAX_HOURS:.6g} hours)")
    return value


def seeds_arg(text):
    """N (seeds 1 to N) or A..B (seeds A to B)."""
    m = re.fullmatch(r"\s*(\d+)\s*(?:\.\.\s*(\d+)\s*)?", text)
    if not m:
        raise argparse.ArgumentTypeError(f"{text!r} is neither a count of seeds nor a range A..B")
    if m[2] is None:
        n = int(m[1])
        if n < 1:
            raise argparse.ArgumentTypeError(f"{text!r} must be at least 1")
        return list(range(1, n + 1))
    a, b = int(m[1]), int(m[2])
    if b < a:
        raise argparse.ArgumentTypeError(f"{text!r}: the range ends before it starts")
    if b - a >= 1000:
        raise argparse.ArgumentTypeError(f"{text!r}: at most 1000 seeds")
    return list(range(a, b + 1))


def number_arg(low, high, what):
    def parse(text):
        try:
            value = float(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{text!r} is not a number")
        if not math.isfinite(value) or not low <= value <= high:
            raise argparse.ArgumentTypeError(f"{text!r}: {what} runs from {low:g} to {high:g}")
        return value
    return parse


def sessions_arg(text):
    parts = text.split(",")
    if len(parts) != 2:
        raise argparse.ArgumentTypeError(f"{text!r} is not ON,OFF (minutes playing, minutes away)")
    on, off = (number_arg(0, runs.GAME_MAX_MINUTES, "a number of minutes")(p) for p in parts)
    if on <= 0 and off > 0:
        raise argparse.ArgumentTypeError(f"{text!r}: the minutes playing must be above 0")
    return [on, off]


def sweep_arg(text):
    try:
        return tuning.parse_sweep(text)
    except ValueError as e:
        raise argparse.ArgumentTypeError(str(e))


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
    p.add_argument("--hours", type=hours_arg, required=True,
                   help=f"game hours each run plays (at most {MAX_HOURS:.6g})")
    p.add_argument("--out", required=True, help="the HTML file to write")
    p.add_argument("--seeds", type=seeds_arg, default=list(range(1, 5)),
                   help="N: seeds 1 to N; A..B: seeds A to B (default 4)")
    p.add_argument("--style", choices=STYLES, default="all",
                   help="taps: lift, sell, buy items; upgrades: also upgrade levels; "
                        "all: also offers, rewarded videos and time away (default)")
    p.add_argument("--tap-rate", type=number_arg(0, 20, "the tap rate"),
                   help="taps on the lift control a game second (default 3; 0: never taps)")
    p.add_argument("--sessions", type=sessions_arg,
                   help="ON,OFF: minutes playing, then minutes away (style all: 15,20; others never leave)")
    p.add_argument("--videos", type=number_arg(0, 1, "the share of videos"),
                   help="share of the offered rewarded videos watched, 0 to 1 (style all: 1; others: 0)")
    p.add_argument("--assets", default=os.path.join(root, "assets"), help="the tuning: an assets folder")
    p.add_argument("--compare", help="a second assets folder, played the same way and drawn on the same charts")
    p.add_argument("--compare-seeds", type=seeds_arg,
                   help="the seeds of the --compare tuning (default: those of --seeds)")
    p.add_argument("--sweep", type=sweep_arg,
                   help="FILE:PATH=LOW..HIGH:STEPS: play the tuning with the values at PATH of FILE times STEPS "
                        "factors from LOW to HIGH (example: items.json:5.cost=0.5..2:5; * in PATH: every entry)")
    p.add_argument("--program", default=os.environ.get("IRON_IDLE_PROGRAM",
                                                       os.path.join(root, "build", "release", "iron-idle")),
                   help="the iron-idle program (scripts/economy-report builds and passes it)")
    p.add_argument("--jobs", type=positive_int, default=os.cpu_count() or 2, help="runs at once")
    p.add_argument("--traces", help="keep each run's trace and bot log in this folder")
    p.add_argument("--charts", help="also write each chart as an SVG file in this folder (for documents)")
    p.add_argument("--csv", help="also write every series and table as CSV files in this folder")
    args = p.parse_args(argv)
    if args.sweep and args.compare:
        p.error("--sweep and --compare cannot be used together")
    if args.compare_seeds and not args.compare:
        p.error("--compare-seeds only applies to --compare")
    return args


def player_of(args):
    return {"style": args.style, "tapRate": args.tap_rate, "sessions": args.sessions, "videos": args.videos}


def new_tuning(label, assets, name, seeds, player):
    t = {"label": label, "assets": os.path.abspath(assets), "name": name, "jobs": []}
    for seed in seeds:
        t["jobs"].append({"name": f"{label}-seed{seed}", "assets": t["assets"], "seed": seed, "player": player})
    return t


def folder_name(path):
    return os.path.basename(os.path.normpath(path)) or path


def sweep_result(sw, variants, base):
    result = {"sweep": sw["text"], "factors": sw["factors"],
              "base": [(list(k), v) for k, v in base], "items": [], "levels": {}}
    first = variants[0]
    for i, row in enumerate(first["items"]):
        spreads = [v["items"][i]["spread"] for v in variants]
        result["items"].append({"index": row["index"], "name": row["name"], "spreads": spreads,
                                "p50": [s["p50"] for s in spreads]})
    for track in runs.TRACKS:
        result["levels"][track] = []
        for j, row in enumerate(first["levels"][track]):
            if row["level"] == 0:
                continue
            spreads = [v["levels"][track][j]["spread"] for v in variants]
            result["levels"][track].append({"level": row["level"], "spreads": spreads,
                                            "p50": [s["p50"] for s in spreads]})
    return result


def report_data(args, tunings, diff, changes, sweep):
    def public(t):
        return {k: t[k] for k in ("label", "name", "assets", "seeds", "player", "items", "levels", "series",
                                  "earned", "shares", "value", "valueShares", "adsPerHour", "fullScreenAdsPerHour",
                                  "revenueUsdPerHour", "impressionValueUsdPerHour", "revenueRecordsPerHour",
                                  "tapsPerSecond", "liftsPerSecond", "offlineClaims", "final")}
    return {"hours": args.hours, "style": args.style, "player": tunings[0]["player"],
            "tunings": [public(t) for t in tunings], "comparison": diff, "changes": changes, "sweep": sweep}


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
    player = player_of(args)
    tunings = [new_tuning("A", args.assets, folder_name(args.assets), args.seeds, player)]
    if args.compare:
        tunings.append(new_tuning("B", args.compare, folder_name(args.compare), args.compare_seeds or args.seeds,
                                  player))
        if tunings[0]["name"] == tunings[1]["name"]:
            tunings[0]["name"], tunings[1]["name"] = "base", "compared"
    plt = charts.pyplot()
    step = runs.grid_step(args.hours)
    with tempfile.TemporaryDirectory(prefix="economy-report-") as workdir:
        for t in tunings:
            if not os.path.isdir(t["assets"]):
                raise ReportError(f"the tuning in {t['assets']} cannot be played: it is not a folder")
            runs.check_tuning(args.program, player, t["assets"], workdir)
        variants, base_values = [], None
        if args.sweep:
            _, base_values = tuning.sweep_values(tunings[0]["assets"], args.sweep)
            for j, factor in enumerate(args.sweep["factors"]):
                if abs(factor - 1.0) < 1e-9:  # the tuning itself, played once
                    variants.append(tunings[0])
                    continue
                folder = os.path.join(workdir, f"sweep{j}")
                tuning.write_variant(tunings[0]["assets"], args.sweep, factor, folder)
                v = new_tuning(f"S{j}", folder, f"×{factor:.3g}", args.seeds, player)
                runs.check_tuning(args.program, player, folder, workdir)
                variants.append(v)
        played = tunings + [v for v in variants if v is not tunings[0]]
        runs.play_all([j for t in played for j in t["jobs"]], args.program, args.hours, workdir, args.jobs,
                      args.traces)
        for t in played:
            stats.summarise(t, args.hours, step)
    diff = changes = sweep = None
    if len(tunings) == 2:
        counts = [len(t["items"]) for t in tunings]
        if counts[0] != counts[1]:
            print(f"economy-report: note: the tunings have {counts[0]} and {counts[1]} items; "
                  f"items are compared by index", file=sys.stderr)
        diff = stats.compare(tunings[0], tunings[1])
        page.describe_differences(diff)
        changes = tuning.changed_entries(tunings[0]["assets"], tunings[1]["assets"])
    if variants:
        sweep = sweep_result(args.sweep, variants, base_values)
    made = {
        "money": charts.money(plt, tunings),
        "weight": charts.weight(plt, tunings),
        "items": charts.items(plt, tunings, args.hours),
        "gaps": charts.gaps(plt, tunings),
        "levels": charts.levels(plt, tunings, args.hours),
        "costs": charts.costs(plt, tunings),
        "shares": charts.shares(plt, tunings),
        "progress": charts.progress(plt, tunings),
        "ads": charts.ads(plt, tunings),
    }
    if sweep:
        made["sweep"] = charts.sweep(plt, sweep, args.hours)
    data = report_data(args, tunings, diff, changes, sweep)
    write_atomically(args.out, page.page(vars(args), tunings, made, data, diff, changes, sweep))
    if args.charts:
        os.makedirs(args.charts, exist_ok=True)
        for name, chart in made.items():
            write_atomically(os.path.join(args.charts, f"{name}.svg"), chart)
    if args.csv:
        export.write(args.csv, tunings, diff, changes, sweep)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except ReportError as e:
        print(f"economy-report: {e}", file=sys.stderr)
        sys.exit(1)
    except KeyboardInterrupt:
        sys.exit(130)
