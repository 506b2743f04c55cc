"""The report's HTML page: charts inline, tables, and the numbers as JSON."""

import html
import json

from .runs import TRACKS
from .stats import SOURCES, PAID_BY, track_text
from .charts import SOURCE_TEXT, PAID_TEXT, FORMAT_TEXT

STYLE_SHEET = """
body { font-family: sans-serif; max-width: 1100px; margin: 1em auto; padding: 0 1em; color: #222; }
h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 1.6em; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; margin: 0.5em 0; font-size: 0.9em; }
td, th { border: 1px solid #ccc; padding: 2px 8px; text-align: left; }
th { background: #f2f2f2; } .note { color: #555; } .flag { background: #fff3c4; }
.chart svg { width: 100%; max-width: 1000px; height: auto; }
"""


def esc(v):
    return html.escape(str(v))


def cell(v, cls=None):
    return f"<td class='{cls}'>{esc(v)}</td>" if cls else f"<td>{esc(v)}</td>"


def table(head, rows):
    return ("<table><tr>" + "".join(f"<th>{esc(h)}</th>" for h in head) + "</tr>" +
            "".join(rows) + "</table>")


def minutes_text(m):
    """A duration in game minutes, in minutes or hours, to three figures."""
    if m is None:
        return "—"
    if abs(m) >= 90:
        return f"{m / 60:.3g} h"
    return f"{m:.3g} min"


def same_unit(values):
    """Durations (game seconds) written in one unit, so that two of them can be read side by side."""
    have = [abs(v) for v in values if v is not None]
    hours = bool(have) and max(have) >= 90 * 60
    def text(v):
        if v is None:
            return "not reached"
        return f"{v / 3600:.3g} h" if hours else f"{v / 60:.3g} min"
    return text


def percentiles_text(sp):
    fmt = same_unit([sp["p10"], sp["p50"], sp["p90"]])
    text = f"{fmt(sp['p10'])} / {fmt(sp['p50'])} / {fmt(sp['p90'])}"
    if sp["reached"] < sp["seeds"]:
        text += f" ({sp['reached']} of {sp['seeds']} seeds)"
    return text


def reached_rows(tunings, rows_of, label):
    rows = []
    first = rows_of(tunings[0])
    for i, row in enumerate(first):
        costs = " / ".join(f"{rows_of(t)[i]['cost']:,.0f}" for t in tunings if i < len(rows_of(t)))
        cells = [cell(label(row)), cell(costs)]
        for t in tunings:
            other = rows_of(t)
            if i >= len(other):
                cells.append(cell("—"))
                continue
            sp = other[i]["spread"]
            cells.append(cell(percentiles_text(sp), None if sp["reached"] == sp["seeds"] else "flag"))
            if "gap" in other[i]:
                g = other[i]["gap"]
                cells.append(cell(minutes_text(g["p50"] / 60) if g and g["p50"] is not None else "—"))
                cells.append(cell(sum(other[i]["video"])))
        rows.append("<tr>" + "".join(cells) + "</tr>")
    return rows


def items_table(tunings):
    head = ["item", "cost"]
    for t in tunings:
        head += [f"{t['name']}: reached p10 / p50 / p90", "after the item before (p50)", "seeds given it for a video"]
    return table(head, reached_rows(tunings, lambda t: t["items"], lambda r: f"{r['index']} {r['name']}"))


def levels_table(tunings):
    parts = []
    for track in TRACKS:
        head = [f"{track_text(track)} level", "cost"] + [f"{t['name']}: reached p10 / p50 / p90" for t in tunings]
        parts.append(table(head, reached_rows(tunings, lambda t: t["levels"][track],
                                              lambda r: f"{r['level']} (value {r['value']:g})")))
    return "".join(parts)


def totals_table(tunings, hours):
    rows = []

    def row(name, fn):
        rows.append("<tr>" + cell(name) + "".join(cell(fn(t)) for t in tunings) + "</tr>")
    for s in SOURCES:
        row(f"earnings from {SOURCE_TEXT[s]}",
            lambda t, s=s: f"{t['shares'][s] * 100:.1f} % ({t['earned'][s] / len(t['seeds']):,.0f} a run)")
    for s in PAID_BY:
        row(f"items and levels paid by {PAID_TEXT[s]}", lambda t, s=s: f"{t['valueShares'][s] * 100:.1f} %")
    row("taps on the lift control a second", lambda t: f"{t['tapsPerSecond']:.2f}")
    row("finished lifts a second", lambda t: f"{t['liftsPerSecond']:.2f}")
    row("offline claims by multiplier", lambda t: ", ".join(f"×{f}: {n}" for f, n in t["offlineClaims"].items())
        or "none")
    formats = sorted({f for t in tunings for f in t["adsPerHour"]})
    for f in formats:
        row(f"{FORMAT_TEXT.get(f, f)} impressions per hour", lambda t, f=f: f"{t['adsPerHour'].get(f, 0.0):.2f}")
    row("full-screen ads per hour", lambda t: f"{t['fullScreenAdsPerHour']:.2f}")
    row("revenue records per hour", lambda t: f"{t['revenueRecordsPerHour']:.2f}")
    row("revenue reported per hour (attribution)", lambda t: f"{t['revenueUsdPerHour']:.4f} USD")
    row("impression values per hour (analytics)", lambda t: f"{t['impressionValueUsdPerHour']:.4f} USD")
    row(f"revenue in {hours:g} h (median run)", lambda t: f"{t['series']['revenueUsd']['median'][-1]:.4f} USD")
    return table([""] + [t["name"] for t in tunings], rows)


def finals_table(t):
    rows = []
    for f in t["final"]:
        lv = f["levels"]
        rows.append("<tr>" + cell(f["seed"]) + cell(f"{f['money']:,.1f}") + cell(f"{f['weight']:,.1f}") +
                    cell(f["maxItemIndex"]) +
                    cell(f"{lv.get('LiftSpeed', 0)} / {lv.get('Earn', 0)} / {lv.get('Afk', 0)}") +
                    cell(f"{f['revenueUsd']:.4f}") + "</tr>")
    return table(["seed", "money", "weight", "highest item", "levels speed / earn / offline", "revenue USD"], rows)


def comparison(diff, changes, a, b):
    parts = [f"<h2>{esc(b['name'])} against {esc(a['name'])}</h2>"]
    if changes:
        rows = ["<tr>" + cell(c["file"]) + cell(c["path"] or "(the file)") + cell(c["a"]) + cell(c["b"]) + "</tr>"
                for c in changes]
        parts.append("<h3>Changed tuning entries</h3>" + table(["file", "entry", a["name"], b["name"]], rows))
    else:
        parts.append("<p>The two tunings are the same files.</p>")
    flagged = [r for r in diff["rows"] if r["flag"]]
    parts.append(f"<h3>Effects that stand out of the seeds' spread ({len(flagged)})</h3>")
    if flagged:
        parts.append(table(["unlock", "effect"], ["<tr>" + cell(r["what"]) + cell(r["text"]) + "</tr>"
                                                   for r in flagged]))
    else:
        parts.append("<p>None: every difference is within what other seeds would give.</p>")
    how = "Student's t over each seed's difference, both tunings having played the same seeds" if diff["paired"] \
        else "Welch's t over the two tunings' seeds"
    parts.append(f"<p class='note'>A difference is flagged when its interval ({how}, at "
                 f"{diff['confidence'] * 100:.4g} % so that the whole table flags anything by chance at most 1 % "
                 "of the time) leaves out zero. More seeds narrow the intervals.</p>")
    rows = []
    for r in diff["rows"]:
        cls = "flag" if r["flag"] else None
        rows.append("<tr>" + cell(r["what"], cls) + cell(percentiles_text(r["a"])) + cell(percentiles_text(r["b"])) +
                    cell(r["differenceText"]) + cell(r["verdict"], cls) + "</tr>")
    parts.append("<details><summary>Every unlock compared</summary>" +
                 table(["unlock", f"{a['name']}: p10 / p50 / p90", f"{b['name']}: p10 / p50 / p90",
                        "difference of the means (interval)", "verdict"], rows) + "</details>")
    return "".join(parts)


def sweep_section(result, chart):
    fmt = lambda v: "—" if v is None else f"{v / 60:.3g}"
    head = ["unlock"] + [f"×{f:.3g}" for f in result["factors"]]
    rows = []
    for row in result["items"]:
        rows.append("<tr>" + cell(f"item {row['index']} {row['name']}") + "".join(cell(fmt(v)) for v in row["p50"]) +
                    "</tr>")
    for track in TRACKS:
        for row in result["levels"][track]:
            rows.append("<tr>" + cell(f"{track_text(track)} level {row['level']}") +
                        "".join(cell(fmt(v)) for v in row["p50"]) + "</tr>")
    values = ", ".join(f"{'.'.join(map(str, k))} = {v:g}" for k, v in result["base"][:6])
    more = f" and {len(result['base']) - 6} more" if len(result["base"]) > 6 else ""
    return (f"<h2>Sweep of {esc(result['sweep'])}</h2><p>The swept values in the tuning: {esc(values + more)}; "
            "each column multiplies them by its factor.</p>" +
            f"<div class='chart'>{chart}</div><p class='note'>Game minutes to each unlock, p50 over the seeds "
            "(— : fewer than half the seeds reached it).</p>" + table(head, rows))


def page(ctx, tunings, charts, data, diff=None, changes=None, sweep=None):
    title = "Economy report"
    parts = [f"<!DOCTYPE html><html lang='en'><head><meta charset='utf-8'><title>{title}</title>"
             f"<style>{STYLE_SHEET}</style></head><body><h1>{title}</h1>"]
    player = tunings[0]["player"].get("text", ctx["style"])
    parts.append(f"<p>The bot played {ctx['hours']:g} game hours as a player who {esc(player)} "
                 f"(style <code>{esc(ctx['style'])}</code>), on each tuning:</p><ul>")
    for t in tunings:
        parts.append(f"<li><b>{esc(t['name'])}</b>: {esc(t['assets'])}, seeds {esc(seeds_text(t['seeds']))}</li>")
    parts.append("</ul><p class='note'>p10 / p50 / p90: percentiles over the seeds (a seed that never reached "
                 "something counts as later than all). Points are medians, bars and bands run from the lowest to "
                 "the highest seed. docs/economy.md says how to read each chart.</p>")
    if sweep:
        parts.append(sweep_section(sweep, charts["sweep"]))
    if diff is not None:
        parts.append(comparison(diff, changes, tunings[0], tunings[1]))
    parts.append("<h2>Money and muscle weight</h2>")
    parts.append(f"<div class='chart'>{charts['money']}</div><div class='chart'>{charts['weight']}</div>")
    parts.append("<h2>Items</h2>" + f"<div class='chart'>{charts['items']}</div>" + items_table(tunings))
    parts.append(f"<div class='chart'>{charts['gaps']}</div>")
    parts.append("<h2>Upgrade levels</h2>" + f"<div class='chart'>{charts['levels']}</div>" + levels_table(tunings))
    parts.append("<h2>Cost curves</h2>" + f"<div class='chart'>{charts['costs']}</div>")
    parts.append("<h2>Earnings, progress, ads and revenue</h2>" + f"<div class='chart'>{charts['shares']}</div>" +
                 f"<div class='chart'>{charts['progress']}</div>" + f"<div class='chart'>{charts['ads']}</div>" +
                 totals_table(tunings, ctx["hours"]))
    for t in tunings:
        parts.append(f"<h2>Each seed at the end: {esc(t['name'])}</h2>" + finals_table(t))
    payload = json.dumps(data, separators=(",", ":")).replace("</", "<\\/")
    parts.append(f"<script type='application/json' id='economy-data'>{payload}</script></body></html>")
    return "".join(parts)


def seeds_text(seeds):
    if seeds == list(range(seeds[0], seeds[0] + len(seeds))) and len(seeds) > 2:
        return f"{seeds[0]} to {seeds[-1]}"
    return ", ".join(map(str, seeds))


def describe_differences(diff):
    """Adds the words to each compared row: text (a flagged row's sentence),
    differenceText and verdict."""
    for r in diff["rows"]:
        a, b = r["a"], r["b"]
        if r["difference"] is not None:
            lo, hi = r["interval"]
            fmt = same_unit([abs(r["difference"]), lo, hi, a["p50"], b["p50"]])
            signed = lambda v: ("+" if v >= 0 else "−") + fmt(abs(v))
            r["differenceText"] = f"{signed(r['difference'])} ({signed(lo)} to {signed(hi)})"
        else:
            r["differenceText"] = "—"
        if r["flag"] in ("sooner", "later"):
            fmt = same_unit([abs(r["difference"]), a["p50"], b["p50"]])
            r["text"] = (f"{r['what']} reached {fmt(abs(r['difference']))} "
                         f"{'earlier' if r['flag'] == 'sooner' else 'later'} (p50 {fmt(b['p50'])} instead of "
                         f"{fmt(a['p50'])})")
            r["verdict"] = r["flag"]
        elif r["flag"] == "reached":
            r["text"] = f"{r['what']} reached by every seed (before: by none), p50 {minutes_text(b['p50'] / 60)}"
            r["verdict"] = "now reached"
        elif r["flag"] == "not reached":
            r["text"] = f"{r['what']} reached by no seed (before: by every seed)"
            r["verdict"] = "no longer reached"
        else:
            r["text"] = None
            if r["difference"] is None:
                r["verdict"] = "reached by some seeds"
            else:
                r["verdict"] = "the same" if r["interval"] == [0.0, 0.0] else "within the noise"
