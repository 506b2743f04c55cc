#!/usr/bin/env bash
# Whole-report figure: the wall time of an 8-hour, 4-seed economy report of
# the shipped tuning (the goal: under a minute), runs in parallel as
# scripts/economy-report makes them. It reports; it does not pass or fail.
#   bench/economy-report.sh [PROGRAM]   (default build/release/iron-idle)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/release/iron-idle}"
[ -x "$program" ] || { echo "economy-report bench: $program is not built (scripts/build.sh iron-idle)" >&2; exit 2; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
start=$(date +%s%N)
"$python" "$root/scripts/economy_report.py" --program "$program" --hours 8 --seeds 4 --out "$out/report.html"
tenths=$(( ($(date +%s%N) - start) / 100000000 ))
echo "8-hour, 4-seed economy report of the shipped tuning: $((tenths / 10)).$((tenths % 10)) s" \
     "on $(nproc) cores (goal: under 60 s)"
