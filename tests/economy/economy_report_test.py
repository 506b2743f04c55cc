"""The economy report against the real game (run by ctest: tests/economy).

IRON_IDLE_PROGRAM is the built iron-idle, IRON_SOURCE_DIR the source tree.
Every run is a few game minutes.
"""

import csv
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("IRON_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAM = os.environ.get("IRON_IDLE_PROGRAM", os.path.join(SOURCE, "build", "release", "iron-idle"))
REPORT = os.path.join(SOURCE, "scripts", "economy_report.py")
ASSETS = os.path.join(SOURCE, "assets")
HANG_GUARD = 300  # seconds of wall time; a run of a few game minutes takes about one

SUMMARY = re.compile(r"^minute +(\d+): money ([0-9.]+), weight ([0-9.]+), .*item (\d+) of", re.M)


def report(out, *args):
    return subprocess.run([sys.executable, REPORT, "--program", PROGRAM, "--out", out, *args],
                          capture_output=True, text=True, timeout=HANG_GUARD)


def report_data(path):
    with open(path, encoding="utf-8") as f:
        page = f.read()
    m = re.search(r"<script type='application/json' id='economy-data'>(.*?)</script>", page, re.S)
    assert m, "the report holds its numbers"
    return json.loads(m.group(1).replace("<\\/", "</"))


def tuning_copy(folder, name, change=None):
    """A copy of the shipped assets; `change(path)` edits it."""
    path = os.path.join(folder, name)
    shutil.copytree(ASSETS, path)
    if change:
        change(path)
    return path


class ReportTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="economy-report-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_ItemTimesAgreeWithTheBotLog(self):
        minutes, seeds = 20, 2
        out = os.path.join(self.dir, "report.html")
        p = report(out, "--hours", str(minutes / 60), "--seeds", str(seeds))
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(p.stderr, "", "no progress bar when the output is not a terminal")
        data = report_data(out)
        (tuning,) = data["tunings"]
        self.assertEqual(tuning["seeds"], [1, 2])
        # After 15 minutes the bot leaves for 20; at the return it waits for
        # the app-open ad to end and claims with the video: x3.
        self.assertEqual(tuning["offlineClaims"], {"3": seeds})
        with open(out, encoding="utf-8") as f:
            self.assertIn(tuning["player"]["text"], html.unescape(f.read()))
        for seed in range(1, seeds + 1):
            with self.subTest(seed=seed):
                bot = subprocess.run([PROGRAM, "--headless", "--memory", "--bot", "--minutes", str(minutes),
                                      "--seed", str(seed), "--assets", ASSETS],
                                     capture_output=True, text=True, timeout=HANG_GUARD)
                self.assertEqual(bot.returncode, 0, bot.stderr)
                log = [(int(m), float(money), int(item)) for m, money, _, item in SUMMARY.findall(bot.stdout)]
                self.assertEqual(len(log), minutes)
                highest = log[-1][2]
                self.assertGreaterEqual(highest, 3, "the bot unlocks a few items in that time")
                for item in tuning["items"]:
                    k = item["index"]
                    seconds = item["seconds"][seed - 1]
                    first = next((m for m, _, i in log if i >= k), None)
                    if k == 0:
                        self.assertEqual(seconds, 0.0)
                    elif first is None:
                        self.assertIsNone(seconds, f"item {k} is not in the bot's log")
                    else:
                        self.assertIsNotNone(seconds, f"item {k}")
                        # The log line of minute m shows the items unlocked up to then.
                        self.assertGreater(seconds, (first - 1) * 60, f"item {k}")
                        self.assertLessEqual(seconds, first * 60, f"item {k}")
                final = tuning["final"][seed - 1]
                self.assertEqual(final["maxItemIndex"], highest)
                self.assertAlmostEqual(final["money"], log[-1][1], delta=0.051)

    def test_CheaperItemIsReachedSooner(self):
        def halve_item_2(path):
            items_file = os.path.join(path, "items.json")
            with open(items_file, encoding="utf-8") as f:
                items = json.load(f)
            items[2]["cost"] /= 2
            with open(items_file, "w", encoding="utf-8") as f:
                json.dump(items, f)

        base = tuning_copy(self.dir, "shipped")
        cheaper = tuning_copy(self.dir, "cheaper", halve_item_2)
        out = os.path.join(self.dir, "compare.html")
        p = report(out, "--hours", "0.15", "--seeds", "4", "--style", "taps", "--assets", base, "--compare", cheaper)
        self.assertEqual(p.returncode, 0, p.stderr)
        data = report_data(out)
        a, b = data["tunings"]
        self.assertEqual(b["items"][2]["cost"], a["items"][2]["cost"] / 2)
        sa, sb = a["items"][2]["spread"], b["items"][2]["spread"]
        self.assertEqual((sa["reached"], sb["reached"]), (4, 4))
        self.assertLess(sb["median"], sa["median"])
        self.assertLess(sb["max"], sa["min"], "every seed is sooner")
        self.assertEqual(a["items"][1]["seconds"], b["items"][1]["seconds"], "nothing changed before item 2")
        self.assertEqual([(c["file"], c["path"], c["a"], c["b"]) for c in data["changes"]],
                         [("items.json", "2.cost", a["items"][2]["cost"], b["items"][2]["cost"])],
                         "the changed entry, and nothing else")
        rows = data["comparison"]["rows"]
        line = next(r for r in rows if r["key"] == ["item", 2])
        self.assertEqual(line["flag"], "sooner")
        self.assertLess(line["interval"][1], 0, "the whole interval is sooner")
        self.assertRegex(line["text"], r"^item 2 \(Kettlebell\) reached [0-9.]+ min earlier")
        first = next(r for r in rows if r["key"] == ["item", 1])
        self.assertIsNone(first["flag"])
        self.assertEqual((first["verdict"], first["interval"]), ("the same", [0.0, 0.0]),
                         "the same seeds play the same game until the tunings part")
        with open(out, encoding="utf-8") as f:
            page = f.read()
        self.assertIn(html.escape(line["text"]), page)
        self.assertLess(page.index("Changed tuning entries"), page.index("Every unlock compared"))
        self.assertGreaterEqual(page.count("<svg"), 9, "every chart is inline")
        self.assertNotRegex(page, r"(src|href)=['\"]https?:", "the page needs no network")

    def test_BadInputStopsWithOneMessage(self):
        def write(relative, text):
            def change(path):
                with open(os.path.join(path, relative), "w", encoding="utf-8") as f:
                    f.write(text)
            return change

        def remove(relative):
            return lambda path: os.remove(os.path.join(path, relative))

        good = tuning_copy(self.dir, "good")
        cases = [
            ("a level table cut short", "--assets", write("levels/earn.json", '[{"value": 1, "cost": 0},'),
             "earn.json"),
            ("no item catalogue", "--assets", remove("items.json"), "items.json"),
            ("an item without a cost", "--compare", write("items.json", '[{"id": 0, "name": "A"}]'),
             "items.json"),
            ("a missing folder", "--compare", lambda path: shutil.rmtree(path), "missing-folder"),
        ]
        for n, (what, option, change, named) in enumerate(cases):
            with self.subTest(what):
                bad = tuning_copy(self.dir, "missing-folder" if named == "missing-folder" else f"bad{n}", change)
                out = os.path.join(self.dir, f"bad{n}.html")
                args = ["--hours", "0.05", "--seeds", "2"]
                args += ["--assets", bad] if option == "--assets" else ["--assets", good, "--compare", bad]
                p = report(out, *args)
                self.assertEqual(p.returncode, 1, p.stderr)
                lines = p.stderr.strip().splitlines()
                self.assertEqual(len(lines), 1, p.stderr)
                self.assertTrue(lines[0].startswith("economy-report: "), lines[0])
                self.assertIn(named, lines[0])
                self.assertNotIn("Traceback", p.stderr)
                self.assertFalse(os.path.exists(out), "no report from a tuning that cannot be played")
        with self.subTest("a report in a missing folder"):
            out = os.path.join(self.dir, "no-such-folder", "report.html")
            p = report(out, "--hours", "0.05", "--seeds", "1")
            self.assertEqual(p.returncode, 1, p.stderr)
            self.assertEqual(len(p.stderr.strip().splitlines()), 1, p.stderr)
            self.assertIn("no-such-folder", p.stderr)
        for args, named in ((["--hours", "nan"], "--hours"), (["--hours", "0"], "--hours"),
                            (["--hours", "1e12"], "at most 16666.7 hours"),
                            (["--hours", "1", "--seeds", "0"], "--seeds"),
                            (["--hours", "1", "--seeds", "4..2"], "--seeds"),
                            (["--hours", "1", "--style", "lazy"], "--style"),
                            (["--hours", "1", "--tap-rate", "-1"], "--tap-rate"),
                            (["--hours", "1", "--sessions", "15"], "--sessions"),
                            (["--hours", "1", "--videos", "2"], "--videos"),
                            (["--hours", "1", "--sweep", "items.json:2.cost=2..1:3"], "--sweep"),
                            (["--hours", "1", "--sweep", "items.json:2.cost"], "--sweep"),
                            (["--hours", "1", "--compare", ASSETS, "--sweep", "items.json:2.cost=1..2:2"],
                             "--sweep")):
            with self.subTest(args=args):
                p = report(os.path.join(self.dir, "args.html"), *args)
                self.assertEqual(p.returncode, 2)
                self.assertIn(named, p.stderr)
                self.assertNotIn("Traceback", p.stderr)
                self.assertNotIn("cannot be played", p.stderr, "nothing was played before the message")
        with self.subTest("a sweep of an entry the file does not have"):
            p = report(os.path.join(self.dir, "sweep.html"), "--hours", "0.05", "--seeds", "1",
                       "--sweep", "items.json:99.cost=0.5..2:3")
            self.assertEqual(p.returncode, 1, p.stderr)
            self.assertEqual(len(p.stderr.strip().splitlines()), 1, p.stderr)
            self.assertIn("items.json", p.stderr)
            self.assertIn("'99'", p.stderr)

    def test_ComparedWithItselfUnderOtherSeedsFlagsNothing(self):
        same = tuning_copy(self.dir, "same")
        out = os.path.join(self.dir, "self.html")
        p = report(out, "--hours", "0.2", "--seeds", "1..4", "--compare", same, "--compare-seeds", "5..8")
        self.assertEqual(p.returncode, 0, p.stderr)
        data = report_data(out)
        a, b = data["tunings"]
        self.assertEqual((a["seeds"], b["seeds"]), (list(range(1, 5)), list(range(5, 9))))
        self.assertEqual(data["changes"], [])
        rows = data["comparison"]["rows"]
        self.assertGreater(len(rows), 40, "every item and level is compared")
        self.assertGreater(sum(r["difference"] is not None and r["difference"] != 0 for r in rows), 8,
                           "the seeds do play differently")
        self.assertEqual([r["what"] for r in rows if r["flag"]], [])
        with open(out, encoding="utf-8") as f:
            self.assertIn("Effects that stand out of the seeds' spread (0)", f.read())

    def test_SweepOfAnItemCostMovesThatItemAndLaterOnes(self):
        out = os.path.join(self.dir, "sweep.html")
        csv_dir = os.path.join(self.dir, "csv")
        p = report(out, "--hours", "0.25", "--seeds", "1", "--style", "taps", "--sweep",
                   "items.json:2.cost=0.5..2:3", "--csv", csv_dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        data = report_data(out)
        sweep = data["sweep"]
        self.assertEqual([round(f, 9) for f in sweep["factors"]], [0.5, 1.0, 2.0])
        (base,) = data["tunings"]
        self.assertEqual(sweep["base"], [[[2, "cost"], base["items"][2]["cost"]]])
        times = {row["index"]: row["p50"] for row in sweep["items"]}
        self.assertEqual(len(set(times[1])), 1, "an earlier item does not move")
        self.assertIsNotNone(times[3][-1], "item 3 is reached at every factor")
        for k in (2, 3):
            with self.subTest(item=k):
                self.assertLess(times[k][0], times[k][1])
                self.assertLess(times[k][1], times[k][2])
        # The unswept tuning plays as the factor 1.
        self.assertEqual(times[2][1], base["items"][2]["spread"]["p50"])
        with open(os.path.join(csv_dir, "sweep.csv"), encoding="utf-8") as f:
            rows = [r for r in csv.DictReader(f) if r["kind"] == "item" and r["index"] == "2"]
        self.assertEqual([float(r["p50_s"]) for r in rows], times[2])
        with open(out, encoding="utf-8") as f:
            self.assertIn("Sweep of items.json:2.cost=0.5..2:3", f.read())

    def test_CsvTablesReadBackAsThePageSays(self):
        out = os.path.join(self.dir, "report.html")
        csv_dir = os.path.join(self.dir, "csv")
        p = report(out, "--hours", "0.15", "--seeds", "2", "--style", "upgrades", "--tap-rate", "0", "--csv", csv_dir)
        self.assertEqual(p.returncode, 0, p.stderr)
        data = report_data(out)
        (t,) = data["tunings"]
        self.assertEqual(t["player"]["tapRate"], 0)
        with open(os.path.join(SOURCE, "docs", "economy.md"), encoding="utf-8") as f:
            doc = f.read()

        def table(name):
            with open(os.path.join(csv_dir, name), encoding="utf-8", newline="") as f:
                reader = csv.DictReader(f)
                rows = list(reader)
            documented = re.search(rf"^\| `{re.escape(name)}` \| (.*?) \|", doc, re.M)
            self.assertIsNotNone(documented, f"docs/economy.md lists the columns of {name}")
            self.assertEqual(reader.fieldnames, re.findall(r"`([a-z0-9_]+)`", documented.group(1)), name)
            return rows

        series = table("series.csv")
        self.assertEqual(len(series), 2 * len(t["series"]["time"]))
        for r in series:
            k = t["seeds"].index(int(r["seed"]))
            i = t["series"]["time"].index(float(r["time_s"]))
            self.assertEqual(float(r["money"]), t["series"]["money"]["seeds"][k][i])
            self.assertEqual(float(r["weight_peak"]), t["series"]["weightPeak"]["seeds"][k][i])
        reached = {(r["kind"], r["track"], int(r["index"])): r for r in table("reached.csv")}
        for item in t["items"]:
            r = reached[("item", "", item["index"])]
            self.assertEqual(r["name"], item["name"])
            self.assertEqual(int(r["reached"]), item["spread"]["reached"])
            self.assertEqual(float(r["p50_s"]) if r["p50_s"] else None, item["spread"]["p50"])
        for level in t["levels"]["Earn"]:
            r = reached[("level", "Earn", level["level"])]
            self.assertEqual(float(r["cost"]), level["cost"])
        unlocks = table("unlocks.csv")
        self.assertEqual(len(unlocks), 2 * len(reached))
        runs = table("runs.csv")
        self.assertEqual([int(r["seed"]) for r in runs], t["seeds"])
        for r, f in zip(runs, t["final"]):
            self.assertEqual(int(r["taps"]), 0, "a tap rate of 0 never taps")
            self.assertEqual(float(r["earned_tap"]), 0.0)
            self.assertEqual(int(r["max_item"]), f["maxItemIndex"])
        # Without taps the automatic lifts, the lift-speed track's, bring the earnings.
        self.assertGreater(t["shares"]["automatic"], 0.9)

    def test_ProgressShowsOnATerminalOnly(self):
        import pty
        leader, follower = pty.openpty()
        out = os.path.join(self.dir, "report.html")
        with os.fdopen(leader, "rb", buffering=0) as screen:
            p = subprocess.Popen([sys.executable, REPORT, "--program", PROGRAM, "--out", out, "--hours", "0.1",
                                  "--seeds", "2"], stdout=subprocess.DEVNULL, stderr=follower)
            os.close(follower)
            shown = b""
            while True:
                try:
                    chunk = screen.read(4096)
                except OSError:  # the terminal closed with the report
                    break
                if not chunk:
                    break
                shown += chunk
            self.assertEqual(p.wait(timeout=HANG_GUARD), 0, shown)
        text = shown.decode("utf-8", "replace")
        self.assertIn("game h", text)
        self.assertIn("runs done 2/2", text)


if __name__ == "__main__":
    unittest.main()
