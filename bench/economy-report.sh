#!/usr/bin/env bash
# Economy report figures. It reports; it does not pass or fail.
#   1. the wall time of an 8-hour, 4-seed report of the shipped tuning, its
#      runs in parallel as scripts/economy-report makes them (goal: under a
#      minute);
#   2. a long horizon, LONG_HOURS game hours x 4 seeds (default 720, a month
#      of play; 0 skips it): the wall time and the peak memory of the report
#      itself and of its largest game run. The report reads the traces as
#      they are written and keeps only what the charts need, so neither
#      grows with the game hours (goal: under 200 MB each).
#   bench/economy-report.sh [PROGRAM] [LONG_HOURS]   (default build/release/iron-idle, 720)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/release/iron-idle}"
long_hours="${2:-720}"
[ -x "$program" ] || { echo "economy-report bench: $program is not built (scripts/build.sh iron-idle)" >&2; exit 2; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Runs the report in this process, then prints its wall time and the peak
# resident memory of the report and of its largest child (a game run).
measure() {
  "$python" - "$root/scripts/economy_report.py" "$@" <<'PY'
import resource, runpy, sys, time
script, args = sys.argv[1], sys.argv[2:]
sys.argv = [script] + args
start = time.monotonic()
try:
    runpy.run_path(script, run_name="__main__")
except SystemExit as e:
    if e.code:
        raise
seconds = time.monotonic() - start
own = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
child = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"{seconds:.1f} s, peak memory: report {own:.0f} MB, largest game run {child:.0f} MB")
PY
}

echo "8-hour, 4-seed economy report of the shipped tuning on $(nproc) cores (goal: under 60 s):" \
     "$(measure --program "$program" --hours 8 --seeds 4 --out "$out/report.html")"
if [ "$long_hours" != 0 ]; then
  echo "${long_hours}-hour, 4-seed economy report, 4 runs at once (goal: under 200 MB each):" \
       "$(measure --program "$program" --hours "$long_hours" --seeds 4 --jobs 4 --out "$out/long.html")"
fi
