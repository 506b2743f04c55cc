"""The economy report against the real game (run by ctest: tests/economy).

IRON_IDLE_PROGRAM is the built iron-idle, IRON_SOURCE_DIR the source tree.
Every run is a few game minutes.
"""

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
        data = report_data(out)
        (tuning,) = data["tunings"]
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
        p = report(out, "--hours", "0.2", "--seeds", "2", "--style", "taps", "--assets", base, "--compare", cheaper)
        self.assertEqual(p.returncode, 0, p.stderr)
        data = report_data(out)
        a, b = data["tunings"]
        self.assertEqual(b["items"][2]["cost"], a["items"][2]["cost"] / 2)
        sa, sb = a["items"][2]["spread"], b["items"][2]["spread"]
        self.assertEqual((sa["reached"], sb["reached"]), (2, 2))
        self.assertLess(sb["median"], sa["median"])
        self.assertLess(sb["max"], sa["min"], "every seed is sooner")
        self.assertEqual(a["items"][1]["seconds"], b["items"][1]["seconds"], "nothing changed before item 2")
        line = next(d for d in data["differences"] if d.get("kind") == "item" and d["index"] == 2)
        self.assertLess(line["minutes"], 0)
        self.assertRegex(line["text"], r"^item 2 \(Kettlebell\) reached [0-9.]+ min earlier")
        with open(out, encoding="utf-8") as f:
            page = f.read()
        self.assertIn(html.escape(line["text"]), page)
        self.assertGreaterEqual(page.count("<svg"), 6, "every chart is inline")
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
                            (["--hours", "1", "--seeds", "0"], "--seeds"),
                            (["--hours", "1", "--style", "lazy"], "--style")):
            with self.subTest(args=args):
                p = report(os.path.join(self.dir, "args.html"), *args)
                self.assertEqual(p.returncode, 2)
                self.assertIn(named, p.stderr)
                self.assertNotIn("Traceback", p.stderr)


if __name__ == "__main__":
    unittest.main()
