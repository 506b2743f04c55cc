"""Numbers over the seeds: percentiles of the times to each unlock, the
medians and envelopes of the series, the shares, and the comparison of two
tunings that tells a difference from the noise of the seeds."""

import math
import statistics

from .runs import TRACKS

SOURCES = ("tap", "automatic", "offer", "offline")
PAID_BY = ("play", "video", "offline")
FAMILY_ALPHA = 0.01  # the chance that a comparison flags anything at all by chance


def percentile(values, q):
    """The q-quantile (0..1) of the values, linearly between order statistics;
    math.inf (not reached) sorts last, and a quantile that touches it is inf."""
    xs = sorted(values)
    pos = q * (len(xs) - 1)
    i = int(math.floor(pos))
    f = pos - i
    if i + 1 >= len(xs) or f == 0.0:
        return xs[i]
    if math.isinf(xs[i + 1]):
        return math.inf
    return xs[i] + (xs[i + 1] - xs[i]) * f


def spread(times):
    """When something was reached over the seeds (None: that seed never did).
    min, median and max are over the seeds that reached it; p10, p50 and p90
    are over every seed, one that never reached it counting as later than
    all (None when the percentile falls on such a seed)."""
    have = [t for t in times if t is not None]
    every = [math.inf if t is None else t for t in times]
    out = {"reached": len(have), "seeds": len(times)}
    for name, q in (("p10", 0.1), ("p50", 0.5), ("p90", 0.9)):
        v = percentile(every, q)
        out[name] = None if math.isinf(v) else v
    if have:
        out.update(median=statistics.median(have), min=min(have), max=max(have))
    return out


def summarise(t, hours, step):
    """Every number the page, the charts and the CSV show for one tuning."""
    runs = [j["run"] for j in t["jobs"]]
    start = runs[0]["start"]
    t["seeds"] = [r["seed"] for r in runs]
    t["player"] = start.get("player", {})
    t["items"] = []
    for item in start["items"]:
        k = item["index"]
        times = [r["items"].get(k, (None, False))[0] for r in runs]
        t["items"].append({"index": k, "name": item["name"], "cost": item["cost"], "muscleGain": item["muscleGain"],
                           "seconds": times, "video": [r["items"].get(k, (None, False))[1] for r in runs],
                           "spread": spread(times)})
    # Minutes between one item and the next, per seed.
    for prev, row in zip(t["items"], t["items"][1:]):
        gaps = [None if a is None or b is None else b - a for a, b in zip(prev["seconds"], row["seconds"])]
        row["gap"] = spread(gaps) if any(g is not None for g in gaps) else None
    t["items"][0]["gap"] = None
    t["levels"] = {}
    for track in TRACKS:
        rows = []
        for level, entry in enumerate(start["levels"].get(track, [])):
            times = [r["levels"].get(track, {}).get(level, (None, False))[0] for r in runs]
            rows.append({"level": level, "value": entry["value"], "cost": entry["cost"], "seconds": times,
                         "spread": spread(times)})
        t["levels"][track] = rows
    points = len(runs[0]["grid"]["money"])
    t["series"] = {"time": [i * step for i in range(points)]}
    for key in ("money", "weight", "revenueUsd"):
        per_run = [r["grid"][key] for r in runs]
        t["series"][key] = band(per_run)
        t["series"][key]["seeds"] = per_run
    per_run = [r["peak"] for r in runs]
    t["series"]["weightPeak"] = band(per_run)
    t["series"]["weightPeak"]["seeds"] = per_run
    earned = {s: sum(r["end"]["earned"][s] for r in runs) for s in SOURCES}
    total = sum(earned.values())
    t["earned"] = earned
    t["shares"] = {s: (earned[s] / total if total > 0 else 0.0) for s in SOURCES}
    value = {s: sum(r["end"].get("value", {}).get(s, 0.0) for r in runs) for s in PAID_BY}
    vtotal = sum(value.values())
    t["value"] = value
    t["valueShares"] = {s: (value[s] / vtotal if vtotal > 0 else 0.0) for s in PAID_BY}
    run_hours = hours * len(runs)
    formats = sorted({f for r in runs for f in r["end"]["ads"]})
    t["adsPerHour"] = {f: sum(r["end"]["ads"].get(f, 0) for r in runs) / run_hours for f in formats}
    t["fullScreenAdsPerHour"] = sum(v for f, v in t["adsPerHour"].items() if f != "BANNER")
    t["revenueUsdPerHour"] = sum(r["end"]["revenueUsd"] for r in runs) / run_hours
    t["impressionValueUsdPerHour"] = sum(r["end"]["impressionValueUsd"] for r in runs) / run_hours
    t["revenueRecordsPerHour"] = sum(r["end"]["revenueRecords"] for r in runs) / run_hours
    seconds = hours * 3600.0 * len(runs)
    t["tapsPerSecond"] = sum(r["end"].get("taps", 0) for r in runs) / seconds
    t["liftsPerSecond"] = sum(r["end"].get("lifts", 0) for r in runs) / seconds
    claims = {}
    for r in runs:
        for f, n in r["claims"].items():
            claims[f] = claims.get(f, 0) + n
    t["offlineClaims"] = {f"{f:g}": n for f, n in sorted(claims.items())}
    t["final"] = [{"seed": r["seed"], "time": r["end"]["time"], "money": r["final"]["money"],
                   "weight": r["final"]["weight"], "maxItemIndex": r["final"]["maxItemIndex"],
                   "levels": r["final"]["levels"], "earned": r["end"]["earned"], "ads": r["end"]["ads"],
                   "revenueUsd": r["end"]["revenueUsd"], "taps": r["end"].get("taps", 0),
                   "lifts": r["end"].get("lifts", 0), "value": r["end"].get("value", {})} for r in runs]


def band(per_run):
    cols = list(zip(*per_run))
    return {"median": [statistics.median(c) for c in cols], "min": [min(c) for c in cols],
            "max": [max(c) for c in cols]}


# ---- Telling a difference from the noise -------------------------------------

def quantities(t):
    """(key, text, times per seed) of everything a comparison looks at."""
    for row in t["items"]:
        if row["index"]:
            yield ("item", row["index"]), f"item {row['index']} ({row['name']})", row["seconds"]
    for track in TRACKS:
        for row in t["levels"][track]:
            if row["level"]:
                yield ("level", track, row["level"]), f"{track_text(track)} level {row['level']}", row["seconds"]


def track_text(track):
    return {"LiftSpeed": "Lift speed", "Earn": "Earnings", "Afk": "Offline earnings"}.get(track, track)


def _t(confidence, df):
    from scipy import stats as sst
    return sst.t.ppf(0.5 + confidence / 2.0, df)


def difference_interval(a, b, confidence, paired):
    """(difference, low, high): the interval of the mean of b − a at
    `confidence`, by Student's t on the seeds' differences when the two
    tunings played the same seeds (`paired`: the same seed plays the same
    game until the tunings part), else by Welch's t. None when a side has
    fewer than two values."""
    if len(a) < 2 or len(b) < 2:
        return None
    if paired:
        diffs = [y - x for x, y in zip(a, b)]
        d = statistics.fmean(diffs)
        sd = statistics.stdev(diffs)
        half = 0.0 if sd == 0.0 else _t(confidence, len(diffs) - 1) * sd / math.sqrt(len(diffs))
        return (d, d - half, d + half)
    va, vb = statistics.variance(a), statistics.variance(b)
    d = statistics.fmean(b) - statistics.fmean(a)
    se2 = va / len(a) + vb / len(b)
    if se2 == 0.0:
        return (d, d, d)
    df = se2 ** 2 / ((va / len(a)) ** 2 / (len(a) - 1) + (vb / len(b)) ** 2 / (len(b) - 1))
    half = _t(confidence, df) * math.sqrt(se2)
    return (d, d - half, d + half)


def compare(a, b):
    """Each unlock of tuning b against tuning a: the two tunings' p10/p50/p90
    and whether the difference stands out of the seeds' noise. An interval
    of the difference of the mean times (paired by seed when both tunings
    played the same seeds) is drawn at a confidence that keeps the chance
    of flagging anything at all by chance (over the rows of the table
    that can differ) at FAMILY_ALPHA; a difference is flagged when its interval leaves out 0 and
    it is at least a game second and 1 %. Seeds that never reached it flag
    only when every seed of one tuning did and none of the other."""
    qa = {k: (text, times) for k, text, times in quantities(a)}
    qb = {k: (text, times) for k, text, times in quantities(b)}
    paired = a["seeds"] == b["seeds"]
    rows, tests = [], []
    for k in (k for k in qa if k in qb):
        text, ta = qa[k]
        _, tb = qb[k]
        row = {"key": list(k), "what": text, "a": spread(ta), "b": spread(tb), "flag": None, "difference": None,
               "interval": None}
        ra = [x for x in ta if x is not None]
        rb = [x for x in tb if x is not None]
        if len(ra) == len(ta) >= 2 and len(rb) == len(tb) >= 2:
            # Only rows that can differ are tests (a row the same seed by
            # seed cannot flag), so only they share out the family's chance.
            if not (paired and ra == rb):
                tests.append((row, ra, rb))
            else:
                row["difference"], row["interval"] = 0.0, [0.0, 0.0]
        elif (not ra and len(rb) == len(tb) >= 2) or (not rb and len(ra) == len(ta) >= 2):
            row["flag"] = "reached" if not ra else "not reached"
        rows.append(row)
    confidence = 1.0 - FAMILY_ALPHA / max(1, len(tests))
    for row, ra, rb in tests:
        d, lo, hi = difference_interval(ra, rb, confidence, paired)
        row["difference"], row["interval"] = d, [lo, hi]
        big = abs(d) >= 1.0 and abs(d) >= 0.01 * max(statistics.fmean(ra), statistics.fmean(rb))
        if big and (lo > 0 or hi < 0):
            row["flag"] = "later" if d > 0 else "sooner"
    return {"confidence": confidence, "paired": paired, "tests": len(tests), "rows": rows}
