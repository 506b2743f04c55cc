"""Tunings as data: what differs between two assets folders, and the
variants of a sweep (`FILE:PATH=LOW..HIGH:STEPS`)."""

import json
import math
import os
import re
import shutil

from .runs import ReportError


def _leaves(value, path=""):
    if isinstance(value, dict):
        for k, v in value.items():
            yield from _leaves(v, f"{path}.{k}" if path else str(k))
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from _leaves(v, f"{path}.{i}" if path else str(i))
    else:
        yield path, value


def changed_entries(a, b):
    """The tuning entries that differ between two assets folders: one
    {file, path, a, b} per changed JSON value, and one per other file that
    differs or exists on one side only (path None)."""
    out = []
    files = set()
    for root in (a, b):
        for folder, _, names in os.walk(root):
            for n in names:
                files.add(os.path.relpath(os.path.join(folder, n), root))
    for rel in sorted(files):
        pa, pb = os.path.join(a, rel), os.path.join(b, rel)
        if not (os.path.exists(pa) and os.path.exists(pb)):
            out.append({"file": rel, "path": None, "a": "present" if os.path.exists(pa) else "missing",
                        "b": "present" if os.path.exists(pb) else "missing"})
            continue
        with open(pa, "rb") as fa, open(pb, "rb") as fb:
            da, db = fa.read(), fb.read()
        if da == db:
            continue
        if rel.endswith(".json"):
            try:
                ja, jb = dict(_leaves(json.loads(da))), dict(_leaves(json.loads(db)))
            except ValueError:
                ja = jb = None
            if ja is not None:
                for path in sorted(set(ja) | set(jb), key=_natural):
                    if ja.get(path, None) != jb.get(path, None):
                        out.append({"file": rel, "path": path, "a": ja.get(path), "b": jb.get(path)})
                continue
        out.append({"file": rel, "path": None, "a": "differs", "b": "differs"})
    return out


def _natural(path):
    return [int(p) if p.isdigit() else p for p in re.split(r"(\d+)", path)]


# ---- Sweeps -----------------------------------------------------------------

SWEEP = re.compile(r"^(?P<file>[^:]+):(?P<path>[^=]+)=(?P<low>[^.:]+(?:\.[0-9]+)?)\.\.(?P<high>[^:]+):(?P<steps>\d+)$")


def parse_sweep(text):
    """`FILE:PATH=LOW..HIGH:STEPS`: the JSON values at PATH of FILE (in the
    assets folder), times each of STEPS factors from LOW to HIGH. PATH's
    parts are separated by dots; `*` stands for every element."""
    m = SWEEP.match(text)
    if not m:
        raise ValueError(f"{text!r} is not FILE:PATH=LOW..HIGH:STEPS (for example items.json:5.cost=0.5..2:5)")
    try:
        low, high = float(m["low"]), float(m["high"])
    except ValueError:
        raise ValueError(f"{text!r}: LOW and HIGH must be numbers")
    steps = int(m["steps"])
    if not (math.isfinite(low) and math.isfinite(high)) or low < 0 or high <= low:
        raise ValueError(f"{text!r}: the factors must run from LOW ≥ 0 up to a larger HIGH")
    if steps < 2 or steps > 50:
        raise ValueError(f"{text!r}: STEPS must be from 2 to 50")
    return {"text": text, "file": m["file"], "path": m["path"].split("."), "low": low, "high": high,
            "steps": steps, "factors": factors(low, high, steps)}


def factors(low, high, steps):
    """Evenly spaced on a log scale (so 0.5..2 has 1 in its middle), or
    linearly when LOW is 0."""
    if low > 0:
        r = math.log(high / low) / (steps - 1)
        return [low * math.exp(r * i) for i in range(steps)]
    return [low + (high - low) * i / (steps - 1) for i in range(steps)]


def _targets(node, path, where):
    if not path:
        yield None
        return
    head, rest = path[0], path[1:]
    if isinstance(node, list):
        keys = range(len(node)) if head == "*" else [int(head)] if head.isdigit() and int(head) < len(node) else []
    elif isinstance(node, dict):
        keys = list(node) if head == "*" else [head] if head in node else []
    else:
        keys = []
    if not keys:
        raise ReportError(f"--sweep: {where} has no entry {head!r} where the path looks for one")
    for k in keys:
        if rest:
            for inner in _targets(node[k], rest, where):
                yield (k,) + (inner or ())
        else:
            yield (k,)


def sweep_values(assets, sweep):
    """The base values the sweep multiplies: (path, value) pairs."""
    where = os.path.join(assets, sweep["file"])
    try:
        with open(where, encoding="utf-8") as f:
            doc = json.load(f)
    except OSError as e:
        raise ReportError(f"--sweep: {where} cannot be read ({e.strerror})")
    except ValueError as e:
        raise ReportError(f"--sweep: {where} is not JSON ({e})")
    out = []
    for keys in _targets(doc, sweep["path"], where):
        node = doc
        for k in keys:
            node = node[k]
        if isinstance(node, bool) or not isinstance(node, (int, float)):
            raise ReportError(f"--sweep: {where}: {'.'.join(map(str, keys))} is not a number")
        out.append((keys, node))
    return doc, out


def write_variant(assets, sweep, factor, folder):
    """A copy of the assets folder with the swept values times `factor`."""
    doc, values = sweep_values(assets, sweep)
    shutil.copytree(assets, folder, symlinks=True)
    for keys, base in values:
        node = doc
        for k in keys[:-1]:
            node = node[k]
        node[keys[-1]] = base * factor
    with open(os.path.join(folder, sweep["file"]), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
    return values
