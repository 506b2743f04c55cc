"""--csv DIR: every series and table as CSV files (docs/economy.md lists
their columns). Times are game seconds; an empty cell is a time never
reached."""

import csv
import os

from .runs import ReportError, TRACKS

AD_COLUMNS = (("BANNER", "ads_banner"), ("INTER", "ads_interstitial"), ("REWARDED", "ads_rewarded"),
              ("APPRESUME", "ads_app_open"))

COLUMNS = {
    "series.csv": ["tuning", "seed", "time_s", "money", "weight", "weight_peak", "revenue_usd"],
    "unlocks.csv": ["tuning", "seed", "kind", "track", "index", "name", "cost", "value", "time_s", "video"],
    "reached.csv": ["tuning", "kind", "track", "index", "name", "cost", "value", "seeds", "reached", "p10_s",
                    "p50_s", "p90_s", "min_s", "median_s", "max_s"],
    "runs.csv": ["tuning", "seed", "taps", "lifts", "earned_tap", "earned_automatic", "earned_offer",
                 "earned_offline", "value_play", "value_video", "value_offline", "revenue_usd", "money", "weight",
                 "max_item"] + [c for _, c in AD_COLUMNS],
    "compare.csv": ["unlock", "kind", "track", "index", "a_p10_s", "a_p50_s", "a_p90_s", "b_p10_s", "b_p50_s",
                    "b_p90_s", "difference_s", "interval_low_s", "interval_high_s", "flag"],
    "changes.csv": ["file", "entry", "a", "b"],
    "sweep.csv": ["factor", "kind", "track", "index", "name", "seeds", "reached", "p10_s", "p50_s", "p90_s"],
}


def _num(v):
    return "" if v is None else repr(float(v)) if isinstance(v, float) else v


def _rows_of(t):
    for row in t["items"]:
        yield "item", "", row["index"], row["name"], row["cost"], row["muscleGain"], row
    for track in TRACKS:
        for row in t["levels"][track]:
            yield "level", track, row["level"], "", row["cost"], row["value"], row


def write(folder, tunings, diff=None, changes=None, sweep=None):
    try:
        os.makedirs(folder, exist_ok=True)
        out = {}
        for name, cols in COLUMNS.items():
            out[name] = []
        for t in tunings:
            s = t["series"]
            for k, seed in enumerate(t["seeds"]):
                for i, time in enumerate(s["time"]):
                    out["series.csv"].append([t["name"], seed, time, s["money"]["seeds"][k][i],
                                              s["weight"]["seeds"][k][i], s["weightPeak"]["seeds"][k][i],
                                              s["revenueUsd"]["seeds"][k][i]])
            for kind, track, index, name, cost, value, row in _rows_of(t):
                sp = row["spread"]
                for k, seed in enumerate(t["seeds"]):
                    video = row["video"][k] if "video" in row else ""
                    out["unlocks.csv"].append([t["name"], seed, kind, track, index, name, cost, value,
                                               row["seconds"][k], int(video) if video != "" else ""])
                out["reached.csv"].append([t["name"], kind, track, index, name, cost, value, sp["seeds"],
                                           sp["reached"], sp["p10"], sp["p50"], sp["p90"], sp.get("min"),
                                           sp.get("median"), sp.get("max")])
            for f in t["final"]:
                e, v = f["earned"], f["value"]
                out["runs.csv"].append([t["name"], f["seed"], f["taps"], f["lifts"], e["tap"], e["automatic"],
                                        e["offer"], e["offline"], v.get("play", 0.0), v.get("video", 0.0),
                                        v.get("offline", 0.0), f["revenueUsd"], f["money"], f["weight"],
                                        f["maxItemIndex"]] + [f["ads"].get(a, 0) for a, _ in AD_COLUMNS])
        if diff:
            for r in diff["rows"]:
                k = r["key"]
                a, b = r["a"], r["b"]
                iv = r["interval"] or [None, None]
                out["compare.csv"].append([r["what"], k[0], k[1] if k[0] == "level" else "", k[-1], a["p10"],
                                           a["p50"], a["p90"], b["p10"], b["p50"], b["p90"], r["difference"],
                                           iv[0], iv[1], r["flag"] or ""])
        for c in changes or []:
            out["changes.csv"].append([c["file"], c["path"] or "", c["a"], c["b"]])
        if sweep:
            for j, factor in enumerate(sweep["factors"]):
                for kind, track, rows in [("item", "", sweep["items"])] + \
                        [("level", tr, sweep["levels"][tr]) for tr in TRACKS]:
                    for row in rows:
                        sp = row["spreads"][j]
                        out["sweep.csv"].append([factor, kind, track, row.get("index", row.get("level")),
                                                 row.get("name", ""), sp["seeds"], sp["reached"], sp["p10"],
                                                 sp["p50"], sp["p90"]])
        for name, rows in out.items():
            if not rows and name in ("compare.csv", "changes.csv", "sweep.csv"):
                continue
            with open(os.path.join(folder, name), "w", newline="", encoding="utf-8") as f:
                w = csv.writer(f)
                w.writerow(COLUMNS[name])
                for row in rows:
                    w.writerow([_num(v) for v in row])
    except OSError as e:
        raise ReportError(f"--csv {folder}: the tables cannot be written ({e.strerror})")
