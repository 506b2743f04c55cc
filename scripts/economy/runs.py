"""Running the bot and reading its trace as it is written.

Each run is `iron-idle --headless --memory --bot --bot-trace /dev/fd/N`: the
trace comes through a pipe and is reduced line by line to what the charts
and tables need (values on the chart's time grid, the moments of the
unlocks, the totals), so a run of any length holds a bounded amount of
memory and nothing is written to disk unless --traces asks for it.
"""

import concurrent.futures
import json
import math
import os
import shutil
import subprocess
import sys
import threading

# The tracks the report charts (the game may have more: the trace names them all,
# and the reader keeps their levels too).
TRACKS = ("LiftSpeed", "Earn", "Afk")
GAME_MAX_MINUTES = 1e6  # iron-idle's --minutes limit
CHART_POINTS = 2000     # at most this many grid points per run


class ReportError(Exception):
    """A fault the report names in one message and stops on."""


def grid_step(hours):
    """Seconds between two points of the charts' time grid."""
    if hours <= 0.5:
        return 10.0
    return max(60.0, math.ceil(hours * 3600.0 / CHART_POINTS / 60.0) * 60.0)


def game_message(stderr):
    """The game's own message, without its program prefix."""
    lines = [l.strip() for l in stderr.strip().splitlines() if l.strip()]
    text = " ".join(l[len("iron-idle: "):] if l.startswith("iron-idle: ") else l for l in lines)
    return text or "it stopped without a message"


def bot_command(program, player, assets, seed, minutes, trace, sample):
    cmd = [program, "--headless", "--memory", "--bot", "--minutes", repr(minutes), "--seed", str(seed),
           "--bot-style", player["style"], "--assets", assets, "--bot-trace", trace, "--bot-sample", repr(sample)]
    if player.get("tapRate") is not None:
        cmd += ["--bot-tap-rate", repr(player["tapRate"])]
    if player.get("sessions") is not None:
        cmd += ["--bot-sessions", ",".join(repr(v) for v in player["sessions"])]
    if player.get("videos") is not None:
        cmd += ["--bot-videos", repr(player["videos"])]
    return cmd


def check_tuning(program, player, assets, workdir):
    """A tenth of a game second: a tuning the game cannot load stops here with its message."""
    trace = os.path.join(workdir, "check.jsonl")
    try:
        p = subprocess.run(bot_command(program, player, assets, 1, 0.001, trace, 10.0), capture_output=True,
                           text=True)
    except OSError as e:
        raise ReportError(f"{program}: the game cannot be started ({e.strerror})")
    if p.returncode != 0:
        raise ReportError(f"the tuning in {assets} cannot be played: {game_message(p.stderr)}")


class RunReader:
    """Reduces one run's trace, line by line."""

    def __init__(self, hours, step):
        self.step = step
        self.points = int(hours * 3600.0 / step + 1e-9) + 1
        self.grid = {k: [0.0] * self.points for k in ("money", "weight", "revenueUsd")}
        self.peak = [0.0] * self.points
        self.items = {0: (0.0, False)}
        self.levels = {t: {0: (0.0, False)} for t in TRACKS}
        self.claims = {}
        self.start = None
        self.end = None
        self.last = None
        self.filled = 0
        self.time = 0.0

    def _fill_until(self, time):
        # Grid points before `time` take the last sample at or before them.
        while self.filled < self.points and self.filled * self.step < time - 1e-6:
            for k in self.grid:
                self.grid[k][self.filled] = (self.last or {}).get(k) or 0.0
            self.filled += 1

    def line(self, d):
        kind = d.get("type")
        if kind == "sample":
            t = d["time"]
            self._fill_until(t)
            self.last = d
            self.time = t
            k = min(self.points - 1, max(0, math.ceil(t / self.step - 1e-9)))
            self.peak[k] = max(self.peak[k], d.get("weightPeak", d.get("weight", 0.0)) or 0.0)
        elif kind == "item":
            self.items.setdefault(d["index"], (d["time"], bool(d.get("video"))))
        elif kind == "level":
            self.levels.setdefault(d["track"], {}).setdefault(d["level"], (d["time"], bool(d.get("video"))))
        elif kind == "offline":
            f = d.get("factor", 1.0)
            self.claims[f] = self.claims.get(f, 0) + 1
        elif kind == "start":
            self.start = d
        elif kind == "end":
            self.end = d

    def finish(self, where):
        if self.start is None or self.end is None or self.last is None:
            raise ReportError(f"{where}: the bot's trace is incomplete")
        self._fill_until(math.inf)
        # A bucket without a sample keeps the peak of the one before.
        for k in range(1, self.points):
            if self.peak[k] == 0.0 and self.grid["weight"][k] > 0.0:
                self.peak[k] = max(self.peak[k - 1], self.grid["weight"][k])
        return {"start": self.start, "end": self.end, "final": self.last, "items": self.items,
                "levels": self.levels, "claims": self.claims, "grid": self.grid, "peak": self.peak}


class Progress:
    """Seeds and game hours done, with the time left, on a terminal only."""

    def __init__(self, runs, hours):
        self.bar = None
        self.lock = threading.Lock()
        self.runs = runs
        self.done = 0
        if sys.stderr.isatty():
            try:
                from tqdm import tqdm
            except ImportError:
                return
            self.bar = tqdm(total=round(runs * hours, 3), unit="game h", file=sys.stderr, dynamic_ncols=True,
                            bar_format="{l_bar}{bar}| {n:.1f}/{total:.1f} game h [{elapsed}<{remaining}]{postfix}")
            self.bar.set_postfix_str(f"runs done 0/{runs}")

    def advance(self, hours):
        if self.bar:
            with self.lock:
                self.bar.update(hours)

    def run_done(self):
        if self.bar:
            with self.lock:
                self.done += 1
                self.bar.set_postfix_str(f"runs done {self.done}/{self.runs}")

    def close(self):
        if self.bar:
            self.bar.close()


def play(job, program, hours, workdir, keep, progress):
    """One bot run, its trace read through a pipe as the game writes it."""
    minutes = hours * 60.0
    step = grid_step(hours)
    base = os.path.join(workdir, job["name"])
    read_end, write_end = os.pipe()
    kept = open(os.path.join(keep, job["name"] + ".jsonl"), "w", encoding="utf-8") if keep else None
    with open(base + ".log", "w", encoding="utf-8") as log, open(base + ".err", "w+", encoding="utf-8") as err:
        try:
            p = subprocess.Popen(bot_command(program, job["player"], job["assets"], job["seed"], minutes,
                                             f"/dev/fd/{write_end}", 10.0 if step <= 60 else step),
                                 stdin=subprocess.DEVNULL, stdout=log, stderr=err, pass_fds=(write_end,))
        except OSError as e:
            os.close(read_end)
            raise ReportError(f"{program}: the game cannot be started ({e.strerror})")
        finally:
            os.close(write_end)
        reader = RunReader(hours, step)
        shown = 0.0
        broken = None
        with os.fdopen(read_end, encoding="utf-8") as trace:
            for text in trace:
                if kept:
                    kept.write(text)
                if broken:
                    continue  # read to the end, so that the game is not stopped by a full pipe
                try:
                    reader.line(json.loads(text))
                except (ValueError, KeyError, TypeError) as e:
                    broken = f"a line of its trace cannot be read ({e})"
                if reader.time - shown >= 60.0:
                    progress.advance((reader.time - shown) / 3600.0)
                    shown = reader.time
        code = p.wait()
        progress.advance(max(0.0, hours - shown / 3600.0))
        progress.run_done()
        if kept:
            kept.close()
        if code != 0 or broken:
            err.seek(0)
            why = f"ended with exit code {code}: {game_message(err.read())}" if code != 0 else broken
            raise ReportError(f"the bot's run on {job['assets']} with seed {job['seed']} {why}")
    if keep:
        shutil.copy(base + ".log", os.path.join(keep, job["name"] + ".log"))
    run = reader.finish(f"{job['name']}")
    run["seed"] = job["seed"]
    run["log"] = base + ".log"
    return run


def play_all(jobs, program, hours, workdir, parallel, keep=None):
    """Every job at once (`parallel` at a time); each job gets its run."""
    if keep:
        os.makedirs(keep, exist_ok=True)
    progress = Progress(len(jobs), hours)
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=parallel) as pool:
            futures = [pool.submit(play, j, program, hours, workdir, keep, progress) for j in jobs]
            for j, f in zip(jobs, futures):
                j["run"] = f.result()
    finally:
        progress.close()
